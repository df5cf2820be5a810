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

void WebPageNote::start() {
    if (ok) ok->add_on_click([this] { close(); });
}

void WebPageNote::update() {
    const std::vector<std::string> failed = engine::Platform::take_open_failures();
    if (!failed.empty()) {
        const std::string& address = failed.back();
        engine::Log::warningf("could not open the page {}", address.empty() ? "(no address)" : address);
        text->set_text(message_for(address));
        note->set_active(true);
        hide_at_ = engine::Time::unscaled_time() + shown_seconds;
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
