#pragma once
// Keys the game and the scenario runner name. Values are ours, not SDL's, so headless code
// and tests need no SDL.
#include <optional>
#include <string_view>

namespace engine {

enum class Key : int {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Escape, Return, Backspace, Tab, Delete,
    Up, Down, Left, Right,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// "A", "7", "Space", "Escape", "Return" (or "Enter"), "LeftShift", "F11", … Case-insensitive.
std::optional<Key> key_from_name(std::string_view name);
std::string_view key_name(Key key);

}  // namespace engine
