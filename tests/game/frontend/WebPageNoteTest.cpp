/*
 * Checks the note the game shows when a web page cannot be opened. A refused open_url call raises
 * the note on the next frame with a text from message_for, and it goes away after shown_seconds or
 * when close() is called.
 */
#include "FrontendFixture.h"

#include "engine/core/Time.h"
#include "game/frontend/WebPageNote.h"

#include <gtest/gtest.h>

namespace {

TEST(WebPageNote, APageThatCannotBeOpenedShowsItsAddressInTheGame) {
    test::FrontendFixture f("MainMenu");
    engine::Node& note = f.node("Note", false);
    engine::Text& text = f.label("NoteText");
    auto& hook = f.node("WebNote").add<game::WebPageNote>();
    hook.note = &note;
    hook.text = &text;
    // Kept short so that the 2.1 s stepped below is just past it.
    hook.shown_seconds = 2;
    f.run();
    f.frames(1);
    EXPECT_FALSE(note.active_self());

    engine::Platform::open_url("mailto:someone");  // refused: not a web page
    f.frames(1);
    EXPECT_TRUE(note.active_self());
    EXPECT_EQ(text.text, game::WebPageNote::message_for("mailto:someone"));
    EXPECT_NE(game::WebPageNote::message_for("https://example.com/p").find("https://example.com/p"), std::string::npos);
    EXPECT_TRUE(engine::Log::contains("could not open the page mailto:someone"));
    // It goes by itself after a while, or at once with its button.
    f.seconds(2.1);
    EXPECT_FALSE(note.active_self());
    engine::Platform::open_url("");
    f.frames(1);
    EXPECT_TRUE(note.active_self());
    EXPECT_EQ(text.text, "This page is not available in this version of the game.");
    // No frame is stepped after this, so close() itself has to hide the note.
    hook.close();
    EXPECT_FALSE(note.active_self());
}

}  // namespace
