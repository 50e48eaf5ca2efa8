#pragma once
// Text typed by a user, made safe to show in a one-line message on a terminal or in a
// dialog: between single quotes; backslash and quote escaped; control characters (C0,
// DEL, C1), the Unicode line and paragraph separators, bidirectional and zero-width
// format characters and the byte order mark written as \n, \t, \xNN or \uNNNN; bytes
// that are not UTF-8 as \xNN. Text longer than MaxQuoted characters shows its
// beginning and its end: 'beginning'...'end'.

#include <string>
#include <string_view>

namespace polycryst::toolkit {

inline constexpr int MaxQuoted = 80;
std::string Quote(std::string_view text);

}  // namespace polycryst::toolkit
