#pragma once
// The default text of a number written into a label: up to seven significant digits and no
// trailing zeros (2 -> "2", 0.9 -> "0.9", -1 -> "-1", 0.1 + 0.2 -> "0.3", 1234567.8 -> "1234568").
#include <string>

namespace engine {

std::string number_text(double value);

}  // namespace engine
