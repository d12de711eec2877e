/*
 * Converts between the program's bytes and the host's UTF-8 clipboard. Copying passes the whole
 * text on, while pasting decodes it one character at a time and filters each. Without a back end,
 * copying fails and pasting yields an empty line.
 */
#include "platform/clipboard.h"

#include "platform/backend.h"
#include "platform/cp437.h"

namespace platform {

bool copy_to_clipboard(std::string_view cp437) {
    Backend* host = backend();
    return host != nullptr && host->set_clipboard(cp437_to_utf8(cp437));
}

std::string clipboard_line(std::size_t* dropped) {
    std::size_t left_out = 0;
    std::string bytes;
    Backend* host = backend();
    const std::string utf8 = host != nullptr ? host->clipboard() : std::string();
    std::string_view text = utf8;
    while (!text.empty()) {
        char32_t character = 0;
        if (!utf8_take(text, character)) {
            // Skips a single byte, so decoding can resume at the next valid character.
            text.remove_prefix(1);
            ++left_out;
            continue;
        }
        // Ends the line without counting the rest: "a\tb\nc" gives "a b" and 0 dropped.
        if (character == U'\n' || character == U'\r')
            break;
        if (character == U'\t')
            character = U' ';
        const int byte = unicode_to_cp437(character);
        if (byte < 32 || byte == 127) {
            ++left_out;
            continue;
        }
        bytes.push_back(static_cast<char>(byte));
    }
    if (dropped != nullptr)
        *dropped = left_out;
    return bytes;
}

} // namespace platform
