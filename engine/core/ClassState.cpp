/*
 * Collects reset callbacks and runs them in the order they were added.
 */
#include "engine/core/ClassState.h"

#include <vector>

namespace engine {
namespace {
std::vector<std::function<void()>>& resets() {
    // Created on first use, so static initialisers elsewhere can register in any order.
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

bool ClassState::add_reset(std::function<void()> reset) {
    resets().push_back(std::move(reset));
    return true;
}

void ClassState::reset_all() {
    for (auto& r : resets()) r();
}

}  // namespace engine
