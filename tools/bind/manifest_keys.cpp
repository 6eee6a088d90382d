// The manifest's keys by table, and the unknown-key messages; see
// manifest_keys.h.
#include "tools/bind/manifest_keys.h"

#include <algorithm>
#include <cctype>

#include "system/quoted_name.h"
#include "tools/bind/manifest_fields.h"

namespace quire::bind {
namespace {

// UnknownKeyMessage names a key's homes in this order, as in "[[chapter]] or [chapter_defaults]".
// The keys of a table left out here would be told as unknown, or as misspellings, when written
// elsewhere.
constexpr KeyTable kTables[] = {KeyTable::Top, KeyTable::Chapter, KeyTable::ChapterDefaults,
                                KeyTable::Dictionary, KeyTable::Entry};

// Each name reads on after "belongs in ", but for Top, whose opening words "the top" make
// UnknownKeyMessage write "at" instead.
const char* TableName(KeyTable table) {
  switch (table) {
    case KeyTable::Top: return "the top of the manifest, before its first table";
    case KeyTable::Chapter: return "[[chapter]]";
    case KeyTable::ChapterDefaults: return "[chapter_defaults]";
    case KeyTable::Dictionary: return "[dictionary]";
    case KeyTable::Entry: return "[[dictionary.entry]]";
  }
  return "";
}

}  // namespace

std::vector<std::string> KeysOf(KeyTable table) {
  std::vector<std::string> keys;
  switch (table) {
    case KeyTable::Top:
      keys = {"title_lines", "opening_command",  "closing_command", "font",
              "chapter",     "chapter_defaults", "dictionary",      "language"};
      for (const HeaderField& f : kHeaderFields) keys.emplace_back(f.key);
      break;
    // A chapter takes three keys of its own and, by falling through, those of [chapter_defaults].
    // The assignment replaces the list, so it has to come before the appends.
    case KeyTable::Chapter: keys = {"title", "file", "text"}; [[fallthrough]];
    case KeyTable::ChapterDefaults:
      keys.emplace_back("fill");
      for (const ChapterField& f : kChapterFields) keys.emplace_back(f.key);
      break;
    case KeyTable::Dictionary: keys = {"window_fg", "window_bg", "entry"}; break;
    case KeyTable::Entry: keys = {"word", "file", "text", "line_count", "width"}; break;
  }
  return keys;
}

bool IsKeyOf(KeyTable table, const std::string& key) {
  const std::vector<std::string> keys = KeysOf(table);
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// d[i][j] is the distance between the first i letters of a and the first j of b; against an empty
// prefix it is the length of the other.
size_t KeyDistance(const std::string& a, const std::string& b) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  const size_t n = a.size(), m = b.size();
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      const size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // A swap of neighbours costs one, not two substitutions: for "titel" and "title" the last
      // cell is d[3][3] + 1 = 1.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

std::string UnknownKeyMessage(const std::string& key, KeyTable table, const std::string& where) {
  // A key of another table: say where it goes.
  std::vector<std::string> homes;
  for (const KeyTable other : kTables) {
    if (other != table && IsKeyOf(other, key)) homes.emplace_back(TableName(other));
  }
  if (!homes.empty()) {
    std::string text = QuotedName(key) + " belongs ";
    text += homes.size() == 1 && homes[0].rfind("the top", 0) == 0 ? "at " : "in ";
    for (size_t i = 0; i < homes.size(); ++i) {
      if (i > 0) text += " or ";
      text += homes[i];
    }
    return text;
  }
  // Else the nearest key of this table, when it is near enough to be meant.
  const std::string nearest = Nearest(key, KeysOf(table));
  std::string text = "unknown key " + QuotedName(key) + where;
  if (!nearest.empty()) text += "; did you mean '" + nearest + "'?";
  return text;
}

std::string Nearest(const std::string& word, const std::vector<std::string>& candidates) {
  const size_t allowed = word.size() <= 4 ? 1 : 2;
  std::string nearest;
  // Starting one past the allowance keeps out candidates that are too far. On a tie the earlier
  // one stays: "fil" in a chapter is one letter from both "file" and "fill", and gives "file",
  // which KeysOf lists first.
  size_t best = allowed + 1;
  for (const std::string& candidate : candidates) {
    const size_t distance = KeyDistance(word, candidate);
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

std::string MeantKey(const std::string& key, KeyTable table) {
  // Keys of other tables are turned away before spelling is compared: "fill" in
  // [[dictionary.entry]] would otherwise come back as "file", one substitution away.
  for (const KeyTable any : kTables) {
    if (IsKeyOf(any, key)) return "";  // a key of this table, or one told where it belongs
  }
  return Nearest(key, KeysOf(table));
}

}  // namespace quire::bind
