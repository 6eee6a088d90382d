// Opening a chapter: its record made the open chapter, its packed text read
// from the book's file, and the text unpacked into the line array. The
// chapter menu opens every chapter it offers with OpenChapter; start-up takes
// the same steps for a book of one chapter, reading the text before the
// book's font is loaded and unpacking it when the chapter is shown. The
// whole-book search reads chapters with the same read and the same test for
// a command chapter, into buffers of its own.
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

// Makes chapter `number` of the book the open chapter: its record (from the
// table, or a one-chapter book's one record) copied into an arena block and
// into `chapter`, and its number set.
void SelectChapter(ChapterState& chapter, Arena& arena, const BookContext& book, int number);
// Makes the one record of a one-chapter book, which OpenBook read, the open
// chapter (number 1); its block moves to the open chapter.
void SelectOnlyChapter(ChapterState& chapter, BookContext& book);
// Reads the record's packed text from the book's file into `buffer`, which
// holds the format's largest packed text; returns the bytes read (fewer
// than the record says when the file ends early).
size_t ReadPackedBytes(OsFile& file, const ChapterRecord& record, uint8_t* buffer);
// Reads the open chapter's packed text into its packed-text block.
void ReadPackedText(ChapterState& chapter, Arena& arena, OsFile& file);
// Unpacks the packed text into the open chapter's line array and gives the
// packed-text block back.
void UnpackChapterText(ChapterState& chapter, Arena& arena);
// SelectChapter, ReadPackedText and UnpackChapterText.
void OpenChapter(ChapterState& chapter, Arena& arena, const BookContext& book, int number);

// A chapter whose first line begins with "#" runs a command instead of
// being shown.
bool IsCommandChapter(const LineRecord* lines, int lineCount);
// The command of a command chapter: its first line after the "#" and the
// character that follows it, at most a command line's 70 characters.
std::string ChapterCommand(const LineRecord* lines);

}  // namespace quire
