// A file name or a manifest key made safe to write into a message on a
// terminal. Names come from the user, from a book and from a manifest, and a
// name may hold escape sequences that a terminal would act on (a clipboard
// write, a cleared screen). Every message that names a file or a key writes
// it through QuotedName, in the reader and in quire-bind alike.
#pragma once

#include <string>
#include <string_view>

namespace quire {

// The name in single quotes, in the form a POSIX shell reads back as the same
// bytes: 'notes.txt'. A byte that is not printable (a control character, DEL,
// a C1 control written in UTF-8, a byte that is no part of valid UTF-8) is
// written as a $'...' escape, as '\n' or in octal: 'evil'$'\033'']52'. A
// single quote makes the whole name double-quoted ("it's") when nothing in it
// is special there, and is written '\'' otherwise.
std::string QuotedName(std::string_view name);

// The name as it is when a shell would read it so unquoted (letters,
// digits and "%+,-./:=@_" only, not empty), else QuotedName's form: for a
// name that stands at the head of a message ("tea: needs a terminal",
// "book.toml:3:8: ...") or in a usage line, where quotes are not the custom.
std::string PlainOrQuotedName(std::string_view name);

}  // namespace quire
