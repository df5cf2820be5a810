/*
 * Converts text between UTF-8, code points and UTF-16, and counts, cuts and checks UTF-8 by its
 * bytes. Decoding never fails: a byte that fits no sequence becomes U+FFFD and reading goes on at
 * the next byte, and the UTF-16 form is built on that result. The counting and cutting functions
 * tell characters apart by their continuation bytes (10xxxxxx) without decoding them.
 */
#include "engine/core/Utf8.h"

namespace engine {

std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (i + static_cast<std::size_t>(extra) >= s.size()) {  // cut short
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cb & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC.
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is given up, so a character that interrupts a sequence survives:
            // E2 41 42 reads as U+FFFD, A, B.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::u16string utf16_from_utf8(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (char32_t cp : decode_utf8(s)) {
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void pop_utf8(std::string& s) {
    if (s.empty()) return;
    // Backs up over continuation bytes to the lead byte; index 0 ends the search even when no lead
    // byte is found.
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    s.erase(i);
}

std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string utf8_prefix(std::string_view s, std::size_t count) {
    // Counts the characters begun before byte i, so the cut falls where number count + 1 begins:
    // in "aéb" with count 2 that is byte 3.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == count) return std::string(s.substr(0, i));
    return std::string(s);
}

std::string_view utf8_cut(std::string_view s, std::size_t max_bytes) {
    if (s.size() <= max_bytes) return s;
    // s[cut] is the first byte dropped; if it continues a character, the cut moves back to that
    // character's lead. The bytes 61 C3 A9 with max_bytes 2 give just 61.
    std::size_t cut = max_bytes;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return s.substr(0, cut);
}

// Needs p < end, as the first byte is read unchecked. A single-byte character also gives 0, so
// callers deal with ASCII first. When the text ends inside a sequence, *bad is end itself and must
// not be read.
std::size_t utf8_sequence_length(const char* p, const char* end, const char** bad) {
    const auto c = static_cast<unsigned char>(*p);
    int more = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
    } else if (c == 0xE0) {
        more = 2;
        lo = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
        more = 2;
    } else if (c == 0xED) {
        more = 2;
        hi = 0x9F;
    } else if (c == 0xF0) {
        more = 3;
        lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
        more = 3;
    } else if (c == 0xF4) {
        more = 3;
        hi = 0x8F;
    } else {
        *bad = p;
        return 0;
    }
    for (int i = 1; i <= more; ++i) {
        if (p + i == end) {
            *bad = p + i;
            return 0;
        }
        const auto b = static_cast<unsigned char>(p[i]);
        if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) {
            *bad = p + i;
            return 0;
        }
    }
    return static_cast<std::size_t>(more) + 1;
}

}  // namespace engine
