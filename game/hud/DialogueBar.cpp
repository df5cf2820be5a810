#include "game/hud/DialogueBar.h"

#include "game/state/Registration.h"

namespace game {
namespace {

std::u16string utf16_from_utf8(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c >> 4) == 0xE) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            cp = c & 0x07;
            len = 4;
        } else {
            cp = 0xFFFD;
        }
        for (int k = 1; k < len && i + static_cast<std::size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(len);
        if (cp >= 0x10000) {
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

}  // namespace

void DialogueBar::show_message(const std::string& messege) {
    CharText = utf16_from_utf8(messege);
    Complete_Text.clear();
    DlgBar_Text->set_text("");
    DlgBar_Text->set_enabled(true);
    stop_routine(typing_);
    typing_ = start_routine(type_text());
}

engine::Routine DialogueBar::type_text() {
    for (std::size_t i = 0;; ++i) {
        if (i >= CharText.size()) co_return;  // reads the field, not a copy
        const char16_t unit = CharText[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < CharText.size()) {
            // A letter outside the basic plane takes two units; it shows once both are typed.
            const char16_t low = CharText[i + 1];
            append_utf8(Complete_Text, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else {
            append_utf8(Complete_Text, unit);
        }
        DlgBar_Text->set_text(Complete_Text);
        co_await engine::seconds(TimePause);
    }
}

AT_REGISTER_AS(DialogueBar, "TypingText", s) {
    s.field("TimePause", &DialogueBar::TimePause);
    s.field("DlgBar", &DialogueBar::DlgBar);
    s.field("DlgBar_Text", &DialogueBar::DlgBar_Text);
    s.op("ShowDlgBar", &DialogueBar::show_message);
}

}  // namespace game
