// The host's clipboard for code page 437 texts: UTF-8 on the clipboard, the
// code page's bytes in the program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Puts the bytes on the clipboard as UTF-8; false without a back end or when
// the host took nothing.
bool copy_to_clipboard(std::string_view cp437);

// What a one-line field takes from the clipboard: its text up to the first
// line break, tabs as spaces, as bytes from 32 up (127 excepted). Characters
// without such a byte (or invalid UTF-8) are left out and counted in *dropped.
std::string clipboard_line(std::size_t* dropped = nullptr);

} // namespace platform
