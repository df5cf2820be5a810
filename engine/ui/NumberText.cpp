#include "engine/ui/NumberText.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace engine {

std::string number_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Round to seven significant digits first, then write that value without an exponent
    // when it is of an everyday size.
    const std::string g = fmt::format("{:.7g}", value);
    const double r = std::strtod(g.c_str(), nullptr);
    if (r == 0.0) return "0";
    const double magnitude = std::fabs(r);
    if (magnitude < 1e-5 || magnitude >= 1e15) return g;
    const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    const int decimals = std::max(0, 6 - exponent);
    std::string s = fmt::format("{:.{}f}", r, decimals);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace engine
