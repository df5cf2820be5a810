/*
 * Turns SDL events and scripted presses into input state that holds still for a whole frame.
 * handle_event and the press, release, move and type calls only queue what happened; begin_frame
 * clears last frame's edges, applies the queue in order and then works out the device axes. A key
 * or pointer goes down or up at most once a frame: apply refuses what follows, and begin_frame
 * carries it over to the next frame, so a quick press is not lost. Axis overrides and holds bypass
 * the queue and count from the moment they are set. The static getters read the current engine's
 * Input.
 */
#include "engine/input/Input.h"

#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#if defined(__EMSCRIPTEN__)
extern "C" void at_web_text_entry(int on);
#endif

namespace engine {

namespace {
// Set in apply when a key really goes from up to down, so a scripted press_key counts as well as
// the keyboard. It is shared by all Input objects.
bool g_keyboard_used = false;  // for the run of the app: a key went down once
}  // namespace
AT_CLASS_STATE_RESET(InputKeyboard) { g_keyboard_used = false; }

bool Input::keyboard_used() { return g_keyboard_used; }

// Pad events carry SDL's button number, which becomes a bit position in the button masks, so these
// values must equal SDL's; a mismatch stops the build.
static_assert(static_cast<int>(PadButton::A) == SDL_CONTROLLER_BUTTON_A);
static_assert(static_cast<int>(PadButton::B) == SDL_CONTROLLER_BUTTON_B);
static_assert(static_cast<int>(PadButton::Back) == SDL_CONTROLLER_BUTTON_BACK);
static_assert(static_cast<int>(PadButton::Start) == SDL_CONTROLLER_BUTTON_START);

namespace {

// kAxisCount has to stay last, as it sizes the array in compute_device_axes.
enum AxisIndex { kHorizontal, kVertical, kRun, kBrake, kLift, kMouseX, kAxisCount };

// Names match exactly, case included. An unknown name gives -1: it has no device value and reads
// 0, but it can still be overridden or held, clamped to -1..1.
int axis_index(std::string_view name) {
    if (name == "Horizontal") return kHorizontal;
    if (name == "Vertical") return kVertical;
    if (name == "run") return kRun;
    if (name == "Brake") return kBrake;
    if (name == "Lift") return kLift;
    if (name == "Mouse X") return kMouseX;
    return -1;
}

// Brake reads 0..1, "Mouse X" is unbounded, the rest -1..1.
float clamp_axis(int axis, float v) {
    if (axis == kMouseX) return v;
    if (axis == kBrake) return std::clamp(v, 0.0f, 1.0f);
    return std::clamp(v, -1.0f, 1.0f);
}

float dead_zone(float v) {
    const float a = std::fabs(v);
    if (a < Input::kStickDeadZone) return 0.0f;
    return std::copysign((a - Input::kStickDeadZone) / (1.0f - Input::kStickDeadZone), v);
}

Key key_from_sdl(SDL_Keycode sym) {
    // The three range mappings rely on Key listing A to Z, Num0 to Num9 and F1 to F12 without gaps
    // and in this order.
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (sym - SDLK_F1));
    switch (sym) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftCtrl;
        case SDLK_RCTRL: return Key::RightCtrl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        case SDLK_AC_BACK: return Key::Escape;  // the phone's back button
        default: return Key::None;
    }
}

// SDL's range is -32768..32767, so the lowest reading would come out just below -1 without the
// clamp.
float pad_value(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

// The mouse pointer is entry 0 from the start and begin_frame never removes it, which lets
// primary() and release_pointer() use front() without a check.
Input::Input() { pointers_.push_back(Pointer{kMouseId}); }

Input::~Input() {
    for (Pad& p : pads_)
        if (p.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
}

// Null when no engine is current or it has no Input; the static getters then answer 0 or false.
Input* Input::current() {
    Engine* e = Engine::current_or_null();
    return e ? e->find_system<Input>() : nullptr;
}

// The static getters check blocked_ while the member functions they call do not, so code that
// holds an Input object still sees the input while scripts are blocked.
float Input::get_axis(std::string_view name) {
    const Input* in = current();
    return in && !in->blocked_ ? in->axis(name) : 0.0f;
}
bool Input::get_key(Key k) {
    const Input* in = current();
    return in && !in->blocked_ && in->key(k);
}
bool Input::get_key_down(Key k) {
    const Input* in = current();
    return in && !in->blocked_ && in->key_down(k);
}
bool Input::get_key_up(Key k) {
    const Input* in = current();
    return in && !in->blocked_ && in->key_up(k);
}
bool Input::get_pad_button_down(PadButton b) {
    const Input* in = current();
    return in && !in->blocked_ && in->pad_button_down(b);
}
// Not subject to blocked_, unlike the other getters: leaving the app is reported even while input
// is blocked.
bool Input::get_app_left() {
    const Input* in = current();
    return in && in->app_left();
}
bool Input::get_button(std::string_view name) {
    const Input* in = current();
    return in && !in->blocked_ && in->button(name);
}

// --- axes --------------------------------------------------------------------------------------

float Input::axis(std::string_view name) const {
    // An override wins over holds, and holds win over the devices. Holds on the same axis add up
    // before clamping: 0.7 and 0.6 on "Horizontal" read as 1.
    const int a = axis_index(name);
    if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    bool held = false;
    float sum = 0.0f;
    for (const Hold& h : axis_holds_)
        if (h.name == name) {
            // Kept apart from the sum because holds may total 0, as +1 and -1 do; the axis then
            // reads 0 and does not fall back to the devices.
            held = true;
            sum += h.value;
        }
    if (held) return clamp_axis(a, sum);
    return a >= 0 ? device_axes_[static_cast<std::size_t>(a)] : 0.0f;
}

// The value is clamped when stored, so axis() and axis_override() return it as it is. It stays in
// force over frames until cleared.
void Input::set_axis_override(std::string_view name, float v) {
    const float value = clamp_axis(axis_index(name), v);
    if (auto it = overrides_.find(name); it != overrides_.end())
        it->second = value;
    else
        overrides_.emplace(std::string(name), value);
}

void Input::clear_axis_override(std::string_view name) {
    if (auto it = overrides_.find(name); it != overrides_.end()) overrides_.erase(it);
}

std::optional<float> Input::axis_override(std::string_view name) const {
    if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    return std::nullopt;
}

void Input::clear_axis_overrides() { overrides_.clear(); }

// An owner has at most one axis hold: calling again replaces its name, value and touch state, even
// for a different axis. The owner pointer is only compared, never followed. begin_frame does not
// end holds, so the owner has to call release_axis.
void Input::hold_axis(const void* owner, std::string_view name, float v, bool touching) {
    for (Hold& h : axis_holds_)
        if (h.owner == owner) {
            h.name.assign(name);
            h.value = v;
            h.touching = touching;
            return;
        }
    axis_holds_.push_back({owner, std::string(name), v, touching});
}

// Counts only holds marked as touching, whereas axis_held_by_other counts them all. Passing the
// caller's own pointer as except leaves its hold out.
bool Input::axis_touched(std::string_view name, const void* except) const {
    return std::any_of(axis_holds_.begin(), axis_holds_.end(),
                       [&](const Hold& h) { return h.owner != except && h.touching && h.name == name; });
}

bool Input::axis_held_by_other(std::string_view name, const void* except) const {
    return std::any_of(axis_holds_.begin(), axis_holds_.end(),
                       [&](const Hold& h) { return h.owner != except && h.name == name; });
}

void Input::release_axis(const void* owner) {
    std::erase_if(axis_holds_, [owner](const Hold& h) { return h.owner == owner; });
}

// Kept in a list of its own, so one owner can hold a button and an axis at the same time; a second
// button replaces the first.
void Input::hold_button(const void* owner, std::string_view name) {
    for (Hold& h : button_holds_)
        if (h.owner == owner) {
            h.name.assign(name);
            return;
        }
    button_holds_.push_back({owner, std::string(name), 1.0f});
}

void Input::release_button(const void* owner) {
    std::erase_if(button_holds_, [owner](const Hold& h) { return h.owner == owner; });
}

// Named buttons come from holds alone; keys and pads do not feed them.
bool Input::button(std::string_view name) const {
    return std::any_of(button_holds_.begin(), button_holds_.end(), [name](const Hold& h) { return h.name == name; });
}

// Reads the state left by the events of this frame, so it has to run after they are applied.
void Input::compute_device_axes() {
    auto k = [this](Key key) { return keys_[index(key)].down ? 1.0f : 0.0f; };
    std::array<float, kAxisCount> v{};
    // max makes D and Right together count as one press, while opposite keys cancel out to 0.
    v[kHorizontal] = std::max(k(Key::D), k(Key::Right)) - std::max(k(Key::A), k(Key::Left));
    v[kVertical] = std::max(k(Key::W), k(Key::Up)) - std::max(k(Key::S), k(Key::Down));
    v[kRun] = k(Key::LeftShift);
    v[kBrake] = k(Key::Space);
    v[kLift] = k(Key::E) - k(Key::Q);
    // Every pad adds to the keys and to the other pads; the sum is clamped only at the end. D held
    // with a stick value of -0.5 gives 0.5.
    for (const Pad& p : pads_) {
        v[kHorizontal] += dead_zone(p.axes[SDL_CONTROLLER_AXIS_LEFTX]);
        // SDL's stick Y grows downwards, hence the minus sign. The right trigger drives forward
        // and the left one back, on top of the stick.
        v[kVertical] += -dead_zone(p.axes[SDL_CONTROLLER_AXIS_LEFTY]) + p.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] -
                        p.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT];
        v[kLift] += -dead_zone(p.axes[SDL_CONTROLLER_AXIS_RIGHTY]);
        if (p.buttons & (1u << SDL_CONTROLLER_BUTTON_LEFTSHOULDER)) v[kRun] += 1.0f;
        if (p.buttons & (1u << SDL_CONTROLLER_BUTTON_A)) v[kBrake] += 1.0f;
    }
    v[kMouseX] = mouse_dx_ * kMouseAxisScale;
    for (int a = 0; a < kAxisCount; ++a) device_axes_[static_cast<std::size_t>(a)] = clamp_axis(a, v[static_cast<std::size_t>(a)]);
}

// --- keys and text -----------------------------------------------------------------------------

void Input::press_key(Key k, bool hold) {
    // None and Count are not real keys, and apply uses the code as an index into keys_ without
    // checking it again.
    if (k == Key::None || k == Key::Count) return;
    Pending p(hold ? Ev::KeyDown : Ev::KeyTap);
    p.code = static_cast<int>(index(k));
    queue_.push_back(std::move(p));
}

void Input::release_key(Key k) {
    if (k == Key::None || k == Key::Count) return;
    Pending p(Ev::KeyUp);
    p.code = static_cast<int>(index(k));
    queue_.push_back(std::move(p));
}

// Goes through the queue because begin_frame empties typed_ before applying events; text appended
// directly would be wiped before the next frame could read it.
void Input::type_text(std::string_view text) {
    Pending p(Ev::Text);
    p.text.assign(text);
    queue_.push_back(std::move(p));
}

void Input::set_text_entry(bool on) {
    if (on == text_entry_) return;
    text_entry_ = on;
#if defined(__EMSCRIPTEN__)
    // The page's own text field brings up a phone's keyboard (web/bridge.js).
    at_web_text_entry(on ? 1 : 0);
#endif
    // Without SDL's video subsystem there is no text input to switch, but text_entry_ has already
    // changed.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// --- pointers ----------------------------------------------------------------------------------

const Pointer& Input::primary() const {
    // Skips the mouse at index 0, so a finger takes precedence over it. A finger lifted this frame
    // still counts, which lets a reader of primary() see its release.
    for (std::size_t i = 1; i < pointers_.size(); ++i)
        if (pointers_[i].down || pointers_[i].released_this_frame) return pointers_[i];
    return pointers_.front();
}

int Input::pointers_down() const {
    return static_cast<int>(std::count_if(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.down; }));
}

// New fingers go to the back, so primary() keeps to the earlier finger when a second one lands.
Pointer& Input::pointer(std::int64_t id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return p;
    pointers_.push_back(Pointer{id});
    return pointers_.back();
}

// The delta is left for apply to work out, since moves queued before this one have not changed the
// position yet.
void Input::move_pointer(glm::vec2 position) {
    Pending p(Ev::PtrMove);
    p.id = kMouseId;
    p.pos = position;
    p.flag = true;  // delta from the previous position
    queue_.push_back(std::move(p));
}

void Input::press_pointer(glm::vec2 position) {
    Pending jump(Ev::PtrMove);  // a jump to where the press is: no "Mouse X" motion
    jump.id = kMouseId;
    jump.pos = position;
    queue_.push_back(std::move(jump));
    Pending p(Ev::PtrDown);
    p.id = kMouseId;
    p.pos = position;
    queue_.push_back(std::move(p));
}

void Input::release_pointer() {
    Pending p(Ev::PtrUp);
    p.id = kMouseId;
    p.pos = pointers_.front().position;
    p.flag = true;  // at wherever the pointer is then
    queue_.push_back(std::move(p));
}

// A reported size of 0 by 0 becomes 1 by 1. handle_event multiplies finger positions by this size.
void Input::set_window_size(int width, int height) { window_ = {std::max(width, 1), std::max(height, 1)}; }

// --- pads --------------------------------------------------------------------------------------

Input::Pad& Input::pad(std::int64_t instance) {
    // Finds the pad by SDL's joystick instance id or adds an entry without an open controller, so
    // axis and button events never lack a place to go.
    for (Pad& p : pads_)
        if (p.instance == instance) return p;
    pads_.push_back(Pad{instance});
    return pads_.back();
}

// --- events ------------------------------------------------------------------------------------

void Input::handle_event(const SDL_Event& e) {
    // Most events are only queued here. Opening and closing controllers, the window size and
    // leaving the app take effect at once.
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Key repeats make no new press. Backspace alone repeats, as text, so that holding it
            // keeps deleting.
            if (e.key.repeat) {
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) type_text("\b");
                return;
            }
            const Key k = key_from_sdl(e.key.keysym.sym);
            if (e.type == SDL_KEYDOWN) {
                // SDL sends no text event for these two keys, so they enter the typed text as
                // control characters. Keypad Enter maps to Return and types a line break too.
                if (k == Key::Backspace) type_text("\b");
                if (k == Key::Return) type_text("\n");
            }
            if (k == Key::None) return;
            Pending p(e.type == SDL_KEYDOWN ? Ev::KeyDown : Ev::KeyUp);
            p.code = static_cast<int>(k);
            queue_.push_back(std::move(p));
            return;
        }
        case SDL_TEXTINPUT:
            type_text(e.text.text);
            return;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // touch reaches us as fingers
            Pending p(Ev::PtrMove);
            p.id = kMouseId;
            p.pos = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            p.delta = {static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)};
            queue_.push_back(std::move(p));
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            Pending p(e.type == SDL_MOUSEBUTTONDOWN ? Ev::PtrDown : Ev::PtrUp);
            p.id = kMouseId;
            p.pos = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            queue_.push_back(std::move(p));
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse reaches us as the mouse
            // SDL gives finger positions and motion as fractions of the window: 0.25, 0.5 in an
            // 800 by 600 window becomes 200, 300.
            const glm::vec2 size(window_);
            Pending p(e.type == SDL_FINGERDOWN ? Ev::PtrDown : e.type == SDL_FINGERUP ? Ev::PtrUp : Ev::PtrMove);
            // Finger ids are small non-negative numbers; keep them apart from the mouse.
            p.id = static_cast<std::int64_t>(e.tfinger.fingerId) & 0x7fffffffffffffffLL;
            p.pos = glm::vec2(e.tfinger.x, e.tfinger.y) * size;
            p.delta = glm::vec2(e.tfinger.dx, e.tfinger.dy) * size;
            queue_.push_back(std::move(p));
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                // In this event, which is a device index; later events name the pad by its
                // instance id, so pads are stored under that.
                const auto instance = static_cast<std::int64_t>(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)));
                Pad& p = pad(instance);
                if (p.controller && p.controller != c) SDL_GameControllerClose(c);  // already open
                else p.controller = c;
            }
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // The controller is closed at once, but the entry stays until PadGone is applied, so
            // events queued earlier still find their pad.
            for (Pad& p : pads_)
                if (p.instance == e.cdevice.which && p.controller) {
                    SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
                    p.controller = nullptr;
                }
            Pending p(Ev::PadGone);
            p.id = e.cdevice.which;
            queue_.push_back(std::move(p));
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            // The number becomes an index into Pad::axes, with no further check in apply.
            if (e.caxis.axis >= 6) return;
            Pending p(Ev::PadAxis);
            p.id = e.caxis.which;
            p.code = e.caxis.axis;
            p.value = pad_value(e.caxis.value);
            queue_.push_back(std::move(p));
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // The button masks are shifted by this number, and a shift of 32 or more is undefined
            // for a 32-bit value.
            if (e.cbutton.button >= 32) return;
            Pending p(Ev::PadButton);
            p.id = e.cbutton.which;
            p.code = e.cbutton.button;
            p.flag = e.type == SDL_CONTROLLERBUTTONDOWN;
            queue_.push_back(std::move(p));
            return;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) set_window_size(e.window.data1, e.window.data2);
            // Minimising a window can raise more than one of these events, so leave_app may run
            // several times before the next frame.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                leave_app();
            return;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            leave_app();
            return;
        default:
            return;
    }
}

// Returns false when the event has to wait for the next frame; true means it is finished, even if
// it changed nothing. For a key pressed and released between two frames, the press is applied now
// and the release one frame later, so it reads as down for a whole frame.
bool Input::apply(const Pending& p) {
    switch (p.kind) {
        case Ev::KeyDown:
        case Ev::KeyTap:
        case Ev::KeyUp: {
            KeyState& k = keys_[static_cast<std::size_t>(p.code)];
            // After one change, all further events for this key wait, not just the opposite one,
            // which keeps them in order.
            if (k.changed) return false;
            if (p.kind == Ev::KeyUp) {
                k.tapped = false;
                // Releasing a key that is already up is no change, so a press later in the same
                // frame still gets through.
                if (!k.down) return true;
                k.down = false;
                k.went_up = true;
            } else {
                // A key already down gets no second edge, and a tap on a held key does not cut the
                // hold short.
                if (k.down) {
                    if (p.kind == Ev::KeyDown) k.tapped = false;  // now held for real
                    return true;
                }
                k.down = true;
                k.went_down = true;
                k.tapped = p.kind == Ev::KeyTap;
                g_keyboard_used = true;
            }
            k.changed = true;
            return true;
        }
        case Ev::Text:
            typed_ += p.text;
            return true;
        case Ev::PtrDown:
        case Ev::PtrUp:
        case Ev::PtrMove: {
            const bool changed_already =
                std::find(pointer_changed_.begin(), pointer_changed_.end(), p.id) != pointer_changed_.end();
            // Moves wait here as well, though they never mark the pointer as changed. Of move,
            // down, move, up in one frame, the first two apply now and the last two in the next,
            // so the drag keeps its order.
            if (changed_already) return false;
            if (p.kind == Ev::PtrUp && p.id != kMouseId &&
                std::none_of(pointers_.begin(), pointers_.end(), [&](const Pointer& q) { return q.id == p.id; }))
                return true;  // a finger we never saw go down
            Pointer& ptr = pointer(p.id);
            const glm::vec2 target = (p.kind == Ev::PtrUp && p.flag) ? ptr.position : p.pos;
            glm::vec2 delta = p.delta;
            if (p.kind == Ev::PtrMove && p.flag) delta = target - ptr.position;
            // Adds up over all moves of the frame. Besides the mouse only the primary finger
            // counts, so a second finger does not disturb "Mouse X".
            if (p.kind == Ev::PtrMove && (p.id == kMouseId || &ptr == &primary())) mouse_dx_ += delta.x;
            ptr.position = target;
            if (p.kind == Ev::PtrDown && !ptr.down) {
                ptr.down = true;
                ptr.pressed_this_frame = true;
                ptr.press_position = target;
                pointer_changed_.push_back(p.id);
            } else if (p.kind == Ev::PtrUp && ptr.down) {
                ptr.down = false;
                ptr.released_this_frame = true;
                pointer_changed_.push_back(p.id);
            }
            return true;
        }
        case Ev::PadAxis:
            // Pad events are never put off: when an axis moves several times in a frame, the last
            // value stands.
            pad(p.id).axes[static_cast<std::size_t>(p.code)] = p.value;
            return true;
        case Ev::PadButton: {
            Pad& pd = pad(p.id);
            // One mask serves all pads. Its bit stays set for the frame even if the button is
            // released within it, so a quick press shows here though buttons no longer has it.
            if (p.flag && !(pd.buttons & (1u << p.code))) pad_went_down_ |= 1u << p.code;
            if (p.flag)
                pd.buttons |= 1u << p.code;
            else
                pd.buttons &= ~(1u << p.code);
            return true;
        }
        case Ev::PadGone:
            // A pad whose controller was opened again under the same id before this event is
            // applied keeps its entry.
            std::erase_if(pads_, [&](const Pad& pd) { return pd.instance == p.id && !pd.controller; });
            return true;
    }
    return true;
}

void Input::begin_frame() {
    // Edges last one frame, so they are cleared before any event of the new frame can set them.
    for (KeyState& k : keys_) k.went_down = k.went_up = k.changed = false;
    // Fingers lifted last frame are gone; the mouse stays.
    std::erase_if(pointers_, [](const Pointer& p) { return p.id != kMouseId && !p.down; });
    for (Pointer& p : pointers_) p.pressed_this_frame = p.released_this_frame = false;
    pointer_changed_.clear();
    mouse_dx_ = 0.0f;
    pad_went_down_ = 0;
    typed_.clear();
    // Hands the pending flag on for a single frame; unless it is set again, the next frame reads
    // false.
    app_left_ = app_left_pending_;
    app_left_pending_ = false;

    std::vector<Pending> events;
    // Takes last frame's leftovers first, as they are older than anything in queue_, and empties
    // carry_ for the refusals of this frame.
    events.swap(carry_);
    // A tapped key (press_key without hold) comes up one frame after it went down.
    // A real key-down that arrived meanwhile turns the tap into a hold.
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i].tapped && keys_[i].down) {
            // Cleared before the check below, so that a key that turns out to be held is not
            // released by a later frame.
            keys_[i].tapped = false;
            const bool now_held = std::any_of(queue_.begin(), queue_.end(), [i](const Pending& p) {
                return p.kind == Ev::KeyDown && p.code == static_cast<int>(i);
            });
            if (now_held) continue;
            Pending p(Ev::KeyUp);
            p.code = static_cast<int>(i);
            events.push_back(std::move(p));
        }
    // New events come after the tap releases. A tap queued while the key is still down from an
    // earlier one thus gives up in this frame and down in the next.
    for (Pending& p : queue_) events.push_back(std::move(p));
    queue_.clear();
    for (Pending& p : events)
        if (!apply(p)) carry_.push_back(std::move(p));
    compute_device_axes();
}

}  // namespace engine
