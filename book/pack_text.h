// The packer, the unpacker's counterpart: lines of code page 437 bytes into a
// nibble stream over a CodeTable. quire-bind packs every chapter text and
// definition with it; the table holds the text's 15 most frequent bytes, the
// line end included, which gives the smallest packed size the format allows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "book/records.h"

namespace quire {

// How often each byte occurs in a text, every line's end counted as one 234.
using ByteCounts = std::array<uint64_t, 256>;

void CountBytes(const std::vector<std::string>& lines, ByteCounts& counts);

// The bytes that occur, most frequent first (ties: the smaller byte first),
// at most 15; the positions left over hold 0 and are never used.
CodeTable BuildCodeTable(const ByteCounts& counts);
CodeTable BuildCodeTable(const std::vector<std::string>& lines);

// Packs every line followed by its line end: a byte of the table as its one
// nibble, any other byte as the escape and its two nibbles; an odd nibble
// count is closed with an escape nibble, which unpacks to nothing. A line
// holding the byte 234 cannot be packed: std::invalid_argument.
std::vector<uint8_t> PackText(const std::vector<std::string>& lines, const CodeTable& table);

}  // namespace quire
