// Opening a chapter: its record made the open chapter, its packed text read
// from the book's file, and the text unpacked into the line array, all in
// OpenChapter. The chapter menu opens every chapter it offers with it, and
// start-up the chapter named on the command line and a book's only chapter.
// The whole-book search reads chapters with the same read and the same test
// for a command chapter, into buffers of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quire {

class Arena;
class OsFile;
struct BookContext;
struct ChapterRecord;
struct ChapterState;
struct LineRecord;

// Reads the record's packed text from the book's file into `buffer`, which
// holds the format's largest packed text; returns the bytes read (fewer
// than the record says when the file ends early).
size_t ReadPackedBytes(OsFile& file, const ChapterRecord& record, uint8_t* buffer);
// Makes chapter `number` of the book the open chapter: its record (from the
// table, or a one-chapter book's one record) copied into an arena block and
// into `chapter`, and its number set; then its packed text read into a
// block of its own and unpacked into the line array, and that block given
// back.
void OpenChapter(ChapterState& chapter, Arena& arena, const BookContext& book, int number);

// A chapter whose first line begins with "#" runs a command instead of
// being shown.
bool IsCommandChapter(const LineRecord* lines, int lineCount);
// The command of a command chapter: its first line after the "#" and the
// character that follows it, at most a command line's 70 characters.
std::string ChapterCommand(const LineRecord* lines);

}  // namespace quire
