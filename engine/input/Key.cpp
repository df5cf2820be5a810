/*
 * Translates between Key values and their spellings from one table, where a name's position is the
 * numeric value of its key. Name lookup compares without regard to case, trying the table first
 * and then a list of aliases.
 */
#include "engine/input/Key.h"

#include <array>
#include <cctype>
#include <string>

namespace engine {

namespace {

// Order must follow the Key enum entry for entry: "A" is 1, "Z" is 26 and "0" is 27, which is
// Key::Num0. An extra name fails to compile, but a missing one leaves an empty view at the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Space", "Escape", "Return", "Backspace", "Tab", "Delete",
    "Up", "Down", "Left", "Right",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

// The casts matter because std::tolower is undefined for negative char values, which UTF-8 bytes
// can be.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<Key> key_from_name(std::string_view name) {
    // Starts at 1, so the text "None" gives nullopt and not Key::None.
    for (std::size_t i = 1; i < kNames.size(); ++i)
        if (same_ignoring_case(name, kNames[i])) return static_cast<Key>(i);
    // Other spellings people write in scenario files.
    struct Alias {
        std::string_view name;
        Key key;
    };
    static constexpr Alias kAliases[] = {
        {"Enter", Key::Return}, {"Esc", Key::Escape},       {"Shift", Key::LeftShift},
        {"LShift", Key::LeftShift}, {"RShift", Key::RightShift}, {"Ctrl", Key::LeftCtrl},
        {"UpArrow", Key::Up},   {"DownArrow", Key::Down},   {"LeftArrow", Key::Left},
        {"RightArrow", Key::Right}, {"Alpha0", Key::Num0},  {"Num0", Key::Num0},
        {"Num1", Key::Num1},    {"Num2", Key::Num2},        {"Num3", Key::Num3},
        {"Num4", Key::Num4},    {"Num5", Key::Num5},        {"Num6", Key::Num6},
        {"Num7", Key::Num7},    {"Num8", Key::Num8},        {"Num9", Key::Num9},
    };
    for (const Alias& a : kAliases)
        if (same_ignoring_case(name, a.name)) return a.key;
    return std::nullopt;
}

std::string_view key_name(Key key) {
    const auto i = static_cast<std::size_t>(key);
    // A negative value wraps to a huge index, so it falls back to "None" just as Key::Count does.
    return i < kNames.size() ? kNames[i] : "None";
}

}  // namespace engine
