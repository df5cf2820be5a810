#pragma once
// Input: keys, named axes, the pointer (mouse and touch) and gamepads for one engine.
//
// Everything that arrives between frames (SDL events from the window, press_key and
// pointer calls from scenarios and tests) is queued and applied at the start of the next
// frame, so a key or pointer edge is visible for exactly the frame in which it happened.
// A key or pointer changes state at most once per frame: a press and a release that arrive
// together show as down in one frame and up in the next.
//
// Axes: "Horizontal" (A/D, Left/Right, left stick X), "Vertical" (W/S, Up/Down, left stick
// up, right trigger minus left trigger), "run" (LeftShift, left shoulder), "Brake" 0..1
// (Space, gamepad A), "Lift" (E up / Q down, right stick up), "Mouse X" (pointer motion of
// this frame, pixels * 0.1). An override (scenario `axis`) wins; otherwise on-screen
// widgets that hold the axis win; otherwise keys and gamepads are summed and clamped.
// Keys snap: there is no smoothing, so runs are repeatable.
//
// Works with no SDL initialised: SDL is touched only when events are handed in.
#include "engine/core/System.h"
#include "engine/input/Key.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;

namespace engine {

// Gamepad buttons the game reads as edges, numbered as SDL's game controller numbers them.
enum class PadButton : unsigned { A = 0, B = 1, Back = 4, Start = 6 };

// One pointer: the mouse (id kMouseId) or a finger on a touch screen.
struct Pointer {
    std::int64_t id = 0;
    glm::vec2 position{0.0f};        // window pixels, y down
    glm::vec2 press_position{0.0f};  // where it went down
    bool down = false;
    bool pressed_this_frame = false;
    bool released_this_frame = false;
};

class Input : public System {
public:
    static constexpr std::int64_t kMouseId = -1;
    static constexpr float kMouseAxisScale = 0.1f;
    static constexpr float kStickDeadZone = 0.15f;

    Input();
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    int order() const override { return -1000; }  // before every other system
    void begin_frame() override;

    // The live engine's input system, or nullptr when there is none.
    static Input* current();

    // While blocked (a full-screen ad is up) scripts read neutral values: the game behind
    // gets no keys, axes or buttons. The UI still sees the pointers, and the ad's own canvas
    // on top takes them.
    void set_blocked(bool blocked) { blocked_ = blocked; }
    bool blocked() const { return blocked_; }

    // For scripts; neutral values (0, false) when no input system exists or it is blocked.
    static float get_axis(std::string_view name);
    static bool get_key(Key k);
    static bool get_key_down(Key k);
    static bool get_key_up(Key k);
    // Whether an on-screen HoldButton (or hold_button) holds the named button.
    static bool get_button(std::string_view name);
    // Whether a gamepad's button went down this frame (any pad).
    static bool get_pad_button_down(PadButton b);
    // Whether a keyboard key went down at any time in this run: texts that name keys show only
    // to a player who uses a keyboard (touch and mouse players never see them).
    static bool keyboard_used();

    float axis(std::string_view name) const;
    bool key(Key k) const { return keys_[index(k)].down; }
    bool key_down(Key k) const { return keys_[index(k)].went_down; }
    bool key_up(Key k) const { return keys_[index(k)].went_up; }
    bool button(std::string_view name) const;
    bool pad_button_down(PadButton b) const { return (pad_went_down_ >> static_cast<unsigned>(b)) & 1u; }

    // Overrides: the scenario command `axis`. The axis reads v until cleared.
    void set_axis_override(std::string_view name, float v);
    void clear_axis_override(std::string_view name);
    std::optional<float> axis_override(std::string_view name) const;
    void clear_axis_overrides();

    // On-screen widgets: each owner holds at most one axis value; holders of one axis are
    // summed. release_axis drops the owner's hold. `touching` says a pointer is on the widget
    // now; a widget that keeps a value after it was let go (easing back, cruise) holds with
    // false.
    void hold_axis(const void* owner, std::string_view name, float v, bool touching = true);
    // Whether a widget other than `except` holds the axis with a pointer on it, or holds it at
    // all.
    bool axis_touched(std::string_view name, const void* except = nullptr) const;
    bool axis_held_by_other(std::string_view name, const void* except) const;
    void release_axis(const void* owner);
    void hold_button(const void* owner, std::string_view name);
    void release_button(const void* owner);

    // Scenario and test keys. press_key: the key goes down in the next frame and, unless
    // hold is set (or the keyboard holds it), up in the frame after. release_key ends a hold.
    void press_key(Key k, bool hold = false);
    void release_key(Key k);

    // Text typed this frame: UTF-8 with '\b' for each Backspace (repeats included) and '\n'
    // for Return. type_text queues text as if typed (for tests and scenarios).
    const std::string& typed_text() const { return typed_; }
    void type_text(std::string_view text);
    // Asks the platform for text entry (the phone keyboard); a no-op without SDL video.
    void set_text_entry(bool on);

    // The pointer: the first finger touching, else the mouse.
    glm::vec2 pointer_position() const { return primary().position; }
    bool pointer_down() const { return primary().down; }
    bool pointer_pressed_this_frame() const { return primary().pressed_this_frame; }
    bool pointer_released_this_frame() const { return primary().released_this_frame; }
    // How many pointers (mouse button, fingers) are down now.
    int pointers_down() const;
    // Every pointer: the mouse first, then fingers that touch or were lifted this frame.
    const std::vector<Pointer>& pointers() const { return pointers_; }

    // Simulated mouse for tests and scenarios (applied at the next frame like events).
    void move_pointer(glm::vec2 position);
    void press_pointer(glm::vec2 position);
    void release_pointer();

    // The player left the game this frame: the app went to the background, its window lost
    // the focus or was hidden (a browser tab put away). leave_app() does it for tests.
    bool app_left() const { return app_left_; }
    static bool get_app_left();
    void leave_app() { app_left_pending_ = true; }

    // Window size in pixels (touch coordinates are fractions of it).
    void set_window_size(int width, int height);
    glm::ivec2 window_size() const { return window_; }

    void handle_event(const SDL_Event& event);

private:
    enum class Ev : std::uint8_t { KeyDown, KeyTap, KeyUp, Text, PtrDown, PtrUp, PtrMove, PadAxis, PadButton, PadGone };
    struct Pending {
        explicit Pending(Ev k) : kind(k) {}
        Ev kind;
        int code = 0;            // key index, pad axis or button
        std::int64_t id = 0;     // pointer id or pad instance
        glm::vec2 pos{0.0f};     // pointer position
        glm::vec2 delta{0.0f};   // pointer motion
        float value = 0.0f;      // pad axis value, -1..1
        bool flag = false;       // pad button down
        std::string text;
    };
    struct KeyState {
        bool down = false;
        bool went_down = false;
        bool went_up = false;
        bool tapped = false;   // released automatically next frame
        bool changed = false;  // changed state this frame
    };
    struct Pad {
        std::int64_t instance = 0;
        void* controller = nullptr;  // SDL_GameController*
        std::array<float, 6> axes{};  // left x, left y, right x, right y, left trigger, right trigger
        std::uint32_t buttons = 0;
    };
    struct Hold {
        const void* owner;
        std::string name;
        float value;
        bool touching = true;
    };

    static std::size_t index(Key k) {
        auto i = static_cast<std::size_t>(k);
        return i < static_cast<std::size_t>(Key::Count) ? i : 0;
    }
    const Pointer& primary() const;
    Pointer& pointer(std::int64_t id);
    bool apply(const Pending& p);  // false: carry over to the next frame
    void compute_device_axes();
    Pad& pad(std::int64_t instance);

    std::array<KeyState, static_cast<std::size_t>(Key::Count)> keys_{};
    std::vector<Pending> queue_;
    std::vector<Pending> carry_;
    std::vector<Pointer> pointers_;
    std::vector<std::int64_t> pointer_changed_;  // pointers that changed down state this frame
    std::vector<Pad> pads_;
    std::map<std::string, float, std::less<>> overrides_;
    std::vector<Hold> axis_holds_;
    std::vector<Hold> button_holds_;
    std::array<float, 6> device_axes_{};
    float mouse_dx_ = 0.0f;
    std::uint32_t pad_went_down_ = 0;  // buttons of any pad that went down this frame
    std::string typed_;
    bool blocked_ = false;
    bool app_left_pending_ = false;
    bool app_left_ = false;
    glm::ivec2 window_{1280, 720};
    bool text_entry_ = false;
};

}  // namespace engine
