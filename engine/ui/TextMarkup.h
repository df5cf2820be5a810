#pragma once
// Rich-text mark-up of Text: <size=N>…</size> (N in reference pixels), <b>…</b> and
// <color=#RRGGBB[AA]>…</color> (or a name: white, black, red, green, blue, yellow, orange, grey).
// Tags may nest; a closing tag ends the innermost open tag of its kind; a tag left open
// lasts to the end. Anything that is not a well-formed tag, or a closing tag with nothing
// to close, is shown as written.
#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextStyle {
    float size = 14.0f;
    glm::vec4 color{1.0f};
    bool bold = false;
    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    std::string text;
    TextStyle style;
    bool operator==(const TextRun&) const = default;
};

// Consecutive pieces of the same style form one run; empty runs are left out.
std::vector<TextRun> parse_markup(std::string_view text, const TextStyle& base);
// The text as shown, tags removed.
std::string strip_markup(std::string_view text);

}  // namespace engine
