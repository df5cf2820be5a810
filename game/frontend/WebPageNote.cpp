#include "game/frontend/WebPageNote.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "game/state/Registration.h"

namespace game {

std::string WebPageNote::message_for(const std::string& address) {
    if (address.empty()) return "This page is not available in this version of the game.";
    return "This page could not be opened here (no web browser found).\nYou can visit it at:\n" + address;
}

std::string WebPageNote::opening_message(const std::string& address) {
    return "Opening the page in your web browser:\n" + address;
}

void WebPageNote::start() {
    if (ok) ok->add_on_click([this] { close(); });
    // A page asked for on an earlier screen is not this screen's news.
    engine::Platform::take_open_requests();
    engine::Platform::take_open_failures();
}

void WebPageNote::show(const std::string& message) {
    text->set_text(message);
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

void WebPageNote::close() { note->set_active(false); }

AT_REGISTER_AS(WebPageNote, "WebPageNote", s) {
    s.field("note", &WebPageNote::note);
    s.field("text", &WebPageNote::text);
    s.field("ok", &WebPageNote::ok);
    s.field("shown_seconds", &WebPageNote::shown_seconds);
    s.op("close", &WebPageNote::close);
}

}  // namespace game
