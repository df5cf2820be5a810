#include "game/frontend/WebPageNote.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UiSystem.h"
#include "game/state/Registration.h"

#include <algorithm>
#include <sstream>

namespace game {

std::string WebPageNote::message_for(const std::string& address) {
    if (address.empty()) return "This page is not available in this version of the game.";
    return "This page could not be opened here (no web browser found).\nYou can visit it at:\n" + address;
}

std::string WebPageNote::opening_message(const std::string& address) {
    return "Opening the page in your web browser:\n" + address;
}

void WebPageNote::start() {
    font_size_ = text->font_size;
    if (ok) ok->add_on_click([this] { close(); });
    // A page asked for on an earlier screen is not this screen's news.
    engine::Platform::take_open_requests();
    engine::Platform::take_open_failures();
}

void WebPageNote::show(const std::string& message) {
    text->set_text(message);
    fit_lines();
    note->set_active(true);
    hide_at_ = engine::Time::unscaled_time() + shown_seconds;
}

void WebPageNote::update() {
    // The tap gets its answer at once; a browser that cannot be found is told when it is known.
    const std::vector<std::string> asked = engine::Platform::take_open_requests();
    if (!asked.empty()) show(opening_message(asked.back()));
    const std::vector<std::string> failed = engine::Platform::take_open_failures();
    if (!failed.empty()) {
        const std::string& address = failed.back();
        engine::Log::warningf("could not open the page {}", address.empty() ? "(no address)" : address);
        show(message_for(address));
    }
    if (note->active_self() && engine::Time::unscaled_time() >= hide_at_) note->set_active(false);
}

// An address is read and typed elsewhere as one piece: a line too wide for the note (a long
// store address) makes the whole text smaller instead of breaking it mid-word.
void WebPageNote::fit_lines() {
    if (font_size_ > 0) text->font_size = font_size_;
    engine::Engine* engine = engine::Engine::current_or_null();
    engine::UiSystem* ui = engine ? engine->find_system<engine::UiSystem>() : nullptr;
    engine::UiBox box;
    if (!ui || !ui->box_of(text->node(), box)) return;
    float widest = 0;
    std::istringstream lines(text->text);
    for (std::string line; std::getline(lines, line);)
        widest = std::max(widest, ui->font().text_width(line, text->font_size, text->bold));
    if (widest > box.size().x && widest > 0) text->font_size *= 0.97f * box.size().x / widest;
}

void WebPageNote::close() { note->set_active(false); }

AT_REGISTER_AS(WebPageNote, "WebPageNote", s) {
    s.field("note", &WebPageNote::note);
    s.field("text", &WebPageNote::text);
    s.field("ok", &WebPageNote::ok);
    s.field("shown_seconds", &WebPageNote::shown_seconds);
    s.op("close", &WebPageNote::close);
}

}  // namespace game
