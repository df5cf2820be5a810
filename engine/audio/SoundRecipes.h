#pragma once
// The built-in sounds by name ("engine", "click", "sheep", ...): each recipe makes mono samples
// at AudioClip::kSampleRate, the same on every run.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

using SoundRecipe = std::vector<float> (*)();
const std::map<std::string, SoundRecipe, std::less<>>& sound_recipes();

}  // namespace engine
