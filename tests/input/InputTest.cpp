/*
 * Feeds Input hand-built SDL events and simulated presses, then checks what it reports frame by
 * frame. Key, pad, mouse, touch and text changes are queued and become readable at begin_frame, so
 * a test feeds first, starts a frame, then reads. Axis holds, axis overrides and button holds skip
 * that queue and count at once. The last test reads through the static accessors, which go to the
 * Input system of the live Engine, whose frame call starts the input frame.
 */
#include "engine/core/Engine.h"
#include "engine/input/Input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>

using namespace engine;

namespace {

// Only the keycode is filled in and the scancode stays zero, so these tests rely on Input looking
// keys up by keycode.
SDL_Event key_event(SDL_Keycode sym, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, not pixels. Fingers held together
// need different ids, or the second would pass for the first.
SDL_Event finger_event(Uint32 type, float x, float y, SDL_FingerID id = 3) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The device id 7 must match the one in the removal event further down, which drops what this pad
// holds. Stick values run from -32768 to 32767, triggers from 0 to 32767.
SDL_Event pad_axis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 7;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

// down is the lasting state; the other two are edges, true for the one frame in which the state
// changed.
struct Edges {
    bool down, went_down, went_up;
};

// Failures are reported from inside this helper, so the text in when is what tells which frame of
// the test went wrong.
void expect_key(const Input& in, Key k, Edges want, const char* when) {
    EXPECT_EQ(in.key(k), want.down) << when;
    EXPECT_EQ(in.key_down(k), want.went_down) << when;
    EXPECT_EQ(in.key_up(k), want.went_up) << when;
}

}  // namespace

TEST(InputKeys, EdgesLastExactlyOneFrame) {
    Input in;
    in.handle_event(key_event(SDLK_a, true));
    expect_key(in, Key::A, {false, false, false}, "before the frame");
    in.begin_frame();
    expect_key(in, Key::A, {true, true, false}, "frame of the press");
    // The operating system repeats key-down events while a key is held; taken as a press, this one
    // would raise went_down a second time.
    in.handle_event(key_event(SDLK_a, true, /*repeat=*/true));
    in.begin_frame();
    expect_key(in, Key::A, {true, false, false}, "held, with key repeat");
    in.handle_event(key_event(SDLK_a, false));
    in.begin_frame();
    expect_key(in, Key::A, {false, false, true}, "frame of the release");
    in.begin_frame();
    expect_key(in, Key::A, {false, false, false}, "after");
}

// If both events were applied in the same frame, the key would never read as down and a quick
// press would be lost. The release therefore waits for the next frame.
TEST(InputKeys, PressAndReleaseInOneBatchSpanTwoFrames) {
    Input in;
    in.handle_event(key_event(SDLK_SPACE, true));
    in.handle_event(key_event(SDLK_SPACE, false));
    in.begin_frame();
    expect_key(in, Key::Space, {true, true, false}, "first frame");
    in.begin_frame();
    expect_key(in, Key::Space, {false, false, true}, "second frame");
    in.begin_frame();
    expect_key(in, Key::Space, {false, false, false}, "third frame");
}

// Without hold, press_key brings its own release, one frame after the press; no release_key call
// is needed.
TEST(InputKeys, TapGoesDownNextFrameAndUpTheFrameAfter) {
    Input in;
    in.press_key(Key::F11);
    expect_key(in, Key::F11, {false, false, false}, "queued");
    in.begin_frame();
    expect_key(in, Key::F11, {true, true, false}, "down");
    in.begin_frame();
    expect_key(in, Key::F11, {false, false, true}, "up");
    in.begin_frame();
    expect_key(in, Key::F11, {false, false, false}, "gone");
}

// The second tap is queued while the first still holds the key. Frame 2 ends the first tap, frame
// 3 starts the second and frame 4 ends it, so both give a full down and up.
TEST(InputKeys, TapsOnConsecutiveFramesAreSeparatePresses) {
    Input in;
    in.press_key(Key::Return);
    in.begin_frame();
    in.press_key(Key::Return);
    in.begin_frame();
    expect_key(in, Key::Return, {false, false, true}, "first tap ends");
    in.begin_frame();
    expect_key(in, Key::Return, {true, true, false}, "second tap starts");
    in.begin_frame();
    expect_key(in, Key::Return, {false, false, true}, "second tap ends");
}

TEST(InputKeys, HeldKeyStaysUntilReleased) {
    Input in;
    in.press_key(Key::W, /*hold=*/true);
    // The first frame carries the press edge; by the third only the held state is left.
    for (int i = 0; i < 3; ++i) in.begin_frame();
    expect_key(in, Key::W, {true, false, false}, "held");
    in.release_key(Key::W);
    in.begin_frame();
    expect_key(in, Key::W, {false, false, true}, "released");
}

// The tap has a release due in its second frame. A real key-down arriving before that takes the
// key over, so the pending release must be dropped.
TEST(InputKeys, KeyboardHoldCancelsTheTapRelease) {
    Input in;
    in.press_key(Key::D);
    in.begin_frame();
    in.handle_event(key_event(SDLK_d, true));  // the player holds it now
    in.begin_frame();
    in.begin_frame();
    expect_key(in, Key::D, {true, false, false}, "still held");
}

TEST(InputKeys, Names) {
    struct Case {
        const char* name;
        std::optional<Key> key;
    };
    // Letter case does not matter, a digit's name is the bare digit, and Enter is another name for
    // Return. Unknown and empty names give nullopt instead of some default key.
    for (const Case& c : {Case{"A", Key::A}, Case{"a", Key::A}, Case{"Space", Key::Space}, Case{"7", Key::Num7},
                          Case{"Enter", Key::Return}, Case{"LeftShift", Key::LeftShift}, Case{"F11", Key::F11},
                          Case{"Escape", Key::Escape}, Case{"NoSuchKey", std::nullopt}, Case{"", std::nullopt}}) {
        EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
        if (c.key) {
            // The round trip compares keys, not strings: "A" and "a" share one key, so key_name
            // cannot give both spellings back.
            EXPECT_EQ(key_from_name(key_name(*c.key)), c.key) << c.name;
        }
    }
}

TEST(InputAxes, FromKeys) {
    struct Case {
        // An initializer_list only points at its backing array. Brace-initialising the cases array
        // directly keeps those arrays alive as long as cases; copying a Case into a longer-lived
        // container would leave its list dangling.
        std::initializer_list<SDL_Keycode> held;
        const char* axis;
        float value;
    };
    const Case cases[] = {
        {{}, "Horizontal", 0.0f},
        {{SDLK_d}, "Horizontal", 1.0f},
        {{SDLK_LEFT}, "Horizontal", -1.0f},
        {{SDLK_a, SDLK_d}, "Horizontal", 0.0f},
        {{SDLK_a, SDLK_LEFT}, "Horizontal", -1.0f},  // two keys for one side do not add up
        {{SDLK_w}, "Vertical", 1.0f},
        {{SDLK_DOWN}, "Vertical", -1.0f},
        {{SDLK_SPACE}, "Brake", 1.0f},
        {{SDLK_LSHIFT}, "run", 1.0f},
        {{SDLK_q}, "Lift", -1.0f},
        {{SDLK_e}, "Lift", 1.0f},
        {{SDLK_d}, "Vertical", 0.0f},
        {{SDLK_d}, "No Such Axis", 0.0f},
    };
    for (const Case& c : cases) {
        // A new Input per case, so no key held by an earlier row leaks into the next.
        Input in;
        for (SDL_Keycode k : c.held) in.handle_event(key_event(k, true));
        in.begin_frame();
        EXPECT_FLOAT_EQ(in.axis(c.axis), c.value) << c.axis << " with " << c.held.size() << " keys";
    }
}

TEST(InputAxes, OverrideWinsOverWidgetsWhichWinOverKeys) {
    Input in;
    in.handle_event(key_event(SDLK_RIGHT, true));
    in.begin_frame();
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f);

    int left = 0, right = 0;
    // The address names the holder of the axis: holding again with the same address replaces its
    // value, and release_axis uses it to find the entry.
    in.hold_axis(&left, "Horizontal", -1.0f);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), -1.0f) << "a widget replaces the keys";
    // The sum of -1 and 1 is 0 and still hides the right arrow, so what counts is that a widget
    // holds the axis, not that its value is nonzero.
    in.hold_axis(&right, "Horizontal", 1.0f);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f) << "two widgets add up";
    // Now both hold -1; the sum of -2 is cut to -1.
    in.hold_axis(&right, "Horizontal", -1.0f);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), -1.0f) << "and are clamped";

    in.set_axis_override("Horizontal", 0.25f);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.25f) << "the override wins";
    in.set_axis_override("Horizontal", 5.0f);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f) << "overrides are clamped too";
    in.set_axis_override("Brake", -1.0f);
    EXPECT_FLOAT_EQ(in.axis("Brake"), 0.0f) << "Brake reads 0..1";

    // The right arrow was never released, so with the override and both widgets gone the axis
    // falls back to 1.
    in.clear_axis_override("Horizontal");
    in.release_axis(&left);
    in.release_axis(&right);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f) << "back to the keys";
}

// 3000 of 32767 is about 0.09 of the stick's travel and must read as exactly 0. The right trigger
// drives Vertical up and the left one drives it down.
TEST(InputAxes, GamepadSticksAndTriggersWithoutSdl) {
    Input in;
    in.handle_event(pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 3000));  // inside the dead zone
    in.handle_event(pad_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    in.begin_frame();
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 1.0f);

    in.handle_event(pad_axis(SDL_CONTROLLER_AXIS_LEFTX, -32768));
    in.handle_event(pad_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767));
    in.handle_event(key_event(SDLK_w, true));
    // The right trigger sent no new event and keeps its last value, which is why it still counts
    // in the sum below.
    in.begin_frame();
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 1.0f) << "key 1 + right 1 - left 1";

    SDL_Event gone{};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    gone.cdevice.which = 7;
    in.handle_event(gone);
    in.begin_frame();
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f) << "a removed pad holds nothing";
}

TEST(InputPad, BackButtonGoesDownForOneFrameOnly) {
    Input in;
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = 7;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_BACK;
    in.handle_event(e);
    in.begin_frame();
    EXPECT_TRUE(in.pad_button_down(PadButton::Back));
    EXPECT_FALSE(in.pad_button_down(PadButton::Start));
    in.begin_frame();
    EXPECT_FALSE(in.pad_button_down(PadButton::Back)) << "held, not pressed again";
    in.handle_event(e);  // a repeated down while held is no new press
    in.begin_frame();
    EXPECT_FALSE(in.pad_button_down(PadButton::Back));
    e.type = SDL_CONTROLLERBUTTONUP;
    in.handle_event(e);
    // The release gets a frame of its own here, so the next down event meets a button that is up.
    in.begin_frame();
    e.type = SDL_CONTROLLERBUTTONDOWN;
    in.handle_event(e);
    in.begin_frame();
    EXPECT_TRUE(in.pad_button_down(PadButton::Back)) << "released and pressed again";
}

// The two motions add up to 30 pixels and read as 3, a factor of 0.1. With no new motion the next
// frame reads 0.
TEST(InputAxes, MouseXIsThisFramesMotion) {
    Input in;
    for (int dx : {10, 20}) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = dx;
        e.motion.x = 100 + dx;
        in.handle_event(e);
    }
    in.begin_frame();
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 3.0f);
    in.begin_frame();
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 0.0f);
}

TEST(InputPointer, TouchDrivesThePointer) {
    Input in;
    // The window size turns finger fractions into pixels: 0.5 of 1280 is 640 and 0.25 of 720 is
    // 180.
    in.set_window_size(1280, 720);
    in.handle_event(finger_event(SDL_FINGERDOWN, 0.5f, 0.25f));
    in.begin_frame();
    EXPECT_TRUE(in.pointer_down());
    EXPECT_TRUE(in.pointer_pressed_this_frame());
    EXPECT_EQ(in.pointer_position(), glm::vec2(640.0f, 180.0f));

    in.handle_event(finger_event(SDL_FINGERMOTION, 0.75f, 0.25f));
    // The finger moves and lifts in one batch; the release must still report the last position,
    // 0.75 of 1280, which is 960.
    in.handle_event(finger_event(SDL_FINGERUP, 0.75f, 0.25f));
    in.begin_frame();
    EXPECT_FALSE(in.pointer_pressed_this_frame());
    EXPECT_TRUE(in.pointer_released_this_frame());
    EXPECT_FALSE(in.pointer_down());
    EXPECT_EQ(in.pointer_position(), glm::vec2(960.0f, 180.0f));

    in.begin_frame();
    EXPECT_FALSE(in.pointer_released_this_frame());
    EXPECT_EQ(in.pointers().size(), 1u) << "only the mouse is left";
}

TEST(InputPointer, SimulatedClickSpansTwoFrames) {
    Input in;
    // Both calls come before the first frame, so as with keys the release is held back by one
    // frame.
    in.press_pointer({10.0f, 20.0f});
    in.release_pointer();
    in.begin_frame();
    EXPECT_TRUE(in.pointer_pressed_this_frame());
    EXPECT_TRUE(in.pointer_down());
    in.begin_frame();
    EXPECT_TRUE(in.pointer_released_this_frame());
    EXPECT_EQ(in.pointer_position(), glm::vec2(10.0f, 20.0f));
}

TEST(InputPointer, TwoFingersHoldTwoPointers) {
    Input in;
    in.handle_event(finger_event(SDL_FINGERDOWN, 0.1f, 0.9f, 1));
    in.handle_event(finger_event(SDL_FINGERDOWN, 0.9f, 0.9f, 2));
    in.begin_frame();
    // The mouse takes the first slot even when unused; the fingers follow in the order they
    // touched.
    ASSERT_EQ(in.pointers().size(), 3u);
    EXPECT_TRUE(in.pointers()[1].down);
    EXPECT_TRUE(in.pointers()[2].down);
    // No window size was set, so 0.1 giving 128 shows a default width of 1280.
    EXPECT_FLOAT_EQ(in.pointer_position().x, 128.0f) << "the first finger is the pointer";
}

// Backspace arrives as a key event but lands in the typed text as \b, in order. Key repeats count
// here, unlike for press edges, so holding the key keeps deleting.
TEST(InputText, TypedTextAndBackspace) {
    Input in;
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::strcpy(t.text.text, "hé");
    in.handle_event(t);
    in.handle_event(key_event(SDLK_BACKSPACE, true));
    in.handle_event(key_event(SDLK_BACKSPACE, true, /*repeat=*/true));
    in.begin_frame();
    EXPECT_EQ(in.typed_text(), "hé\b\b");
    in.begin_frame();
    EXPECT_EQ(in.typed_text(), "");
}

TEST(InputEngine, StaticsReadTheLiveEnginesInput) {
    // With no engine alive the static accessors answer with a neutral value instead of failing.
    EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), 0.0f);
    Engine e;
    EXPECT_FALSE(Input::get_key(Key::A)) << "no input system yet";
    // Asking for the system creates it; until then the engine has no Input, as the line above
    // checks.
    Input& in = e.system<Input>();
    in.press_key(Key::A);
    in.set_axis_override("Vertical", 1.0f);
    e.frame(1.0 / 60);
    EXPECT_TRUE(Input::get_key_down(Key::A));
    EXPECT_TRUE(Input::get_key(Key::A));
    EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), 1.0f);
    e.frame(1.0 / 60);
    EXPECT_TRUE(Input::get_key_up(Key::A));
    int owner = 0;
    in.hold_button(&owner, "Horn");
    EXPECT_TRUE(Input::get_button("Horn"));
    in.release_button(&owner);
    EXPECT_FALSE(Input::get_button("Horn"));
}
