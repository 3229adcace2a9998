#pragma once
#include <string_view>

// Whether the JSON library writes the text as it is between quotes: ASCII with no control
// character, quote or backslash. Lines made only of such texts are put together directly, byte
// for byte what the library would write; anything else is left to it (escapes, and UTF-8 that
// it checks and mends).
inline bool writtenAsItIs(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80 || c < 0x20 || c == '"' || c == '\\') return false;
    return true;
}
