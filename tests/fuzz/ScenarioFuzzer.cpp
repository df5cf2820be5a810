// Scenario files of any bytes through the scenario reader: lines are accepted or refused with
// a "file:line" problem, never a crash.
#include "app/Scenario.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const auto lines = app::parse_scenario(text, "fuzz.scenario", problems);
    for (const auto& p : problems)
        if (p.rfind("fuzz.scenario:", 0) != 0) __builtin_trap();  // a problem without its place
    return 0;
}
