/*
 * Splits marked-up text into runs of one style in a single pass from left to right. The parser
 * keeps a stack of open tags, works out the style of each visible character from the base style
 * and that stack, and starts a new run when the style differs from the last run's. Stripping uses
 * the same parser and joins the runs, so the plain text matches what is laid out.
 */
#include "engine/ui/TextMarkup.h"

#include <charconv>
#include <optional>

namespace engine {

namespace {

enum class Tag { Size, Bold, Color };

// The tag says which of the other fields counts: size for Size, color for Color, neither for Bold.
struct OpenTag {
    Tag tag = Tag::Bold;
    float size = 0.0f;
    glm::vec4 color{1.0f};
};

// Accepts a number with or without a matching pair of quotes. The whole string must be used up, so
// "24px" fails because parsing stops at the p, and zero or a negative size fails too.
std::optional<float> parse_number(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    if (s.empty()) return std::nullopt;
    float v = 0.0f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v <= 0.0f) return std::nullopt;
    return v;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<glm::vec4> parse_color(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    if (!s.empty() && s.front() == '#') {
        s.remove_prefix(1);
        if (s.size() != 6 && s.size() != 8) return std::nullopt;
        glm::vec4 c{1.0f};
        // Each pair of digits fills one channel, and with six digits alpha keeps its initial 1.
        // "#FF8000" gives 255/255, 128/255 and 0, about (1, 0.5, 0, 1).
        for (std::size_t i = 0; i < s.size() / 2; ++i) {
            const int hi = hex_digit(s[2 * i]), lo = hex_digit(s[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c[static_cast<int>(i)] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return c;
    }
    struct Named {
        std::string_view name;
        glm::vec4 color;
    };
    static const Named kNames[] = {
        {"white", {1, 1, 1, 1}},    {"black", {0, 0, 0, 1}},       {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}}, {"lime", {0, 1, 0, 1}},        {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
    };
    // The match is exact, so "Red" is not a known name and its tag is shown as text.
    for (const Named& n : kNames)
        if (n.name == s) return n.color;
    return std::nullopt;
}

class Parser {
public:
    Parser(std::string_view text, const TextStyle& base) : text_(text), base_(base) {}

    std::vector<TextRun> run() {
        std::size_t i = 0;
        while (i < text_.size()) {
            if (text_[i] == '<') {
                const std::size_t close = text_.find('>', i + 1);
                if (close != std::string_view::npos && apply_tag(text_.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            // A '<' that starts no valid tag is kept as text and the scan moves on by one
            // character. In "1 < 2 <b>x</b>" the first try sees " 2 <b" and fails, yet the later
            // <b> is still found.
            append(text_[i]);
            ++i;
        }
        return std::move(runs_);
    }

private:
    TextStyle current() const {
        TextStyle s = base_;
        // Replayed from the outermost tag inwards, so the innermost size or color wins and closing
        // it brings back the one around it.
        for (const OpenTag& t : stack_) {
            if (t.tag == Tag::Size) s.size = t.size;
            if (t.tag == Tag::Bold) s.bold = true;
            if (t.tag == Tag::Color) s.color = t.color;
        }
        return s;
    }

    void append(char c) {
        const TextStyle s = current();
        if (runs_.empty() || !(runs_.back().style == s)) runs_.push_back({std::string(), s});
        runs_.back().text += c;
    }

    bool close(Tag tag) {
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
            if (it->tag == tag) {
                // A reverse iterator's base() is one element past the one it refers to, so
                // stepping on first yields the forward iterator of the matched tag. Tags opened
                // after it stay open.
                stack_.erase(std::next(it).base());
                return true;
            }
        return false;
    }

    // Applies a tag (the text between < and >); false when it is not one.
    bool apply_tag(std::string_view body) {
        if (body == "b") return push({Tag::Bold});
        if (body == "/b") return close(Tag::Bold);
        if (body == "/size") return close(Tag::Size);
        if (body == "/color") return close(Tag::Color);
        if (body.starts_with("size=")) {
            if (auto v = parse_number(body.substr(5))) {
                OpenTag t{Tag::Size};
                t.size = *v;
                return push(t);
            }
            return false;
        }
        if (body.starts_with("color=")) {
            if (auto c = parse_color(body.substr(6))) {
                OpenTag t{Tag::Color};
                t.color = *c;
                return push(t);
            }
            return false;
        }
        return false;
    }

    // Returns true so that apply_tag can report success in the same statement.
    bool push(OpenTag t) {
        stack_.push_back(t);
        return true;
    }

    std::string_view text_;
    TextStyle base_;
    std::vector<OpenTag> stack_;
    std::vector<TextRun> runs_;
};

}  // namespace

// The parser only views the text, which must last through this call; the runs own their copies.
std::vector<TextRun> parse_markup(std::string_view text, const TextStyle& base) { return Parser(text, base).run(); }

std::string strip_markup(std::string_view text) {
    std::string out;
    for (const TextRun& r : parse_markup(text, TextStyle{})) out += r.text;
    return out;
}

}  // namespace engine
