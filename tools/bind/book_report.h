// quire-bind inspect: a bound book's structure in words: where the book
// starts, every block's offset and size, the header's settings, each
// chapter's text and code table, the dictionary, the font, and whether the
// trailing sum holds; its last line says when the book is damaged.
#pragma once

#include <string>

#include "tools/bind/bound_book.h"

namespace quire::bind {

std::string InspectReport(const BoundBook& book);

// True when the file is long enough for the self-check and the sum holds.
bool SumHolds(const BoundBook& book);

// The sum holds and nothing lies beyond the file or the reader's capacities.
bool IsSound(const BoundBook& book);

}  // namespace quire::bind
