#pragma once
// UTF-8, the one encoding of the game's texts: decoding to code points, encoding them back,
// strict checking of content files, and the counting and cutting that text fields need.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// UTF-8 to code points; malformed bytes read as U+FFFD, one per byte.
std::u32string decode_utf8(std::string_view s);
// UTF-8 to UTF-16 code units (pairs for code points beyond U+FFFF); malformed bytes as U+FFFD.
std::u16string utf16_from_utf8(std::string_view s);
// Appends one code point in UTF-8.
void append_utf8(std::string& out, char32_t code_point);
// Removes the last code point of a UTF-8 string.
void pop_utf8(std::string& s);
// Code points in a UTF-8 string (continuation bytes not counted).
std::size_t utf8_length(std::string_view s);
// The first `count` code points of a UTF-8 string (all of it when shorter).
std::string utf8_prefix(std::string_view s, std::size_t count);
// At most max_bytes of a UTF-8 string, cut before a whole character.
std::string_view utf8_cut(std::string_view s, std::size_t max_bytes);
// The length of the well-formed sequence of two bytes or more at p (before end), as strict
// readers check it: no overlong forms, no surrogates, nothing beyond U+10FFFF. 0 when it is
// not one, with *bad set to the byte that breaks it.
std::size_t utf8_sequence_length(const char* p, const char* end, const char** bad);

}  // namespace engine
