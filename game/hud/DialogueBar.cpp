/*
 * Types a message onto a label letter by letter: show_message resets the shared text fields and
 * restarts the type_text routine, which adds a letter to Complete_Text and then waits TimePause.
 */
#include "game/hud/DialogueBar.h"

#include "game/state/Registration.h"

#include "engine/core/Utf8.h"

namespace game {
void DialogueBar::show_message(const std::string& messege) {
    CharText = engine::utf16_from_utf8(messege);
    Complete_Text.clear();
    DlgBar_Text->set_text("");
    DlgBar_Text->set_enabled(true);
    // The old routine has to end first, or two of them would append to the same Complete_Text.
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
            // For example the units D83D and DE00 give 10000 + F400 + 200 = 1F600 (hex).
            engine::append_utf8(Complete_Text, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else {
            engine::append_utf8(Complete_Text, unit);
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
