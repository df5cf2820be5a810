/*
 * Colours the two elephants' renderers from one of five material sets and keeps each elephant's
 * choice under its own key in the save store. start reads both keys and repaints; choose repaints
 * and stores for the elephant that the saved level selects. Both paths end in dress, which finds
 * the set through coat_set. The decoder at the top turns a scene's JSON list into such a set.
 */
#include "game/missions/CoatColours.h"

#include "engine/core/ContentFault.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/StoreSystem.h"
#include "game/state/Keys.h"
#include "game/state/Registration.h"

#include <nlohmann/json.hpp>

namespace engine {

// Anything but a list throws, with the offending value in the message. An empty list decodes
// without complaint and is only reported when dress tries to use that coat.
template <>
game::MaterialSet decode_value<game::MaterialSet>(const Json& j) {
    if (!j.is_array()) throw FieldValueError("expected a list of colours, got " + j.dump());
    game::MaterialSet set;
    for (const Json& colour : j) set.materials.push_back(decode_value<glm::vec4>(colour));
    return set;
}

}  // namespace engine

namespace game {

void CoatColours::start() {
    auto& store = engine::save_store();
    const int first = store.get_int(keys::horse1cl);
    const int second = store.get_int(keys::horse1cl2);
    // 0 is "no coat chosen"; anything outside 1..5 leaves the renderers as the scene made them.
    for (int coat = 1; coat <= kCoats; ++coat) {
        if (first == coat) dress(first_elephant, coat);
        if (second == coat) dress(second_elephant, coat);
    }
}

// At any level other than 1 or 2 nothing is painted or stored.
void CoatColours::choose(int coat) {
    auto& store = engine::save_store();
    const int level = store.get_int(keys::HLevel);
    if (level == 1) {
        dress(first_elephant, coat);
        store.set_int(keys::horse1cl, coat);
    } else if (level == 2) {
        dress(second_elephant, coat);
        store.set_int(keys::horse1cl2, coat);
    }
}

// coat must be 1 to 5, as it indexes the array directly: coat 3 reads sets[2], which is coat3. The
// loop in start and the five button methods keep to that range.
const MaterialSet& CoatColours::coat_set(int coat) const {
    const MaterialSet* sets[] = {&coat1, &coat2, &coat3, &coat4, &coat5};
    return *sets[coat - 1];
}

void CoatColours::dress(engine::Array<engine::Ref<engine::MeshRenderer>>& renderers, int coat) {
    const MaterialSet& set = coat_set(coat);
    // Checked before the loop because front() on an empty vector is undefined.
    if (set.materials.empty()) engine::content_fault("coat " + std::to_string(coat) + " has no material");
    for (int i : {0, 1}) renderers[i]->color = set.materials.front();
}

AT_REGISTER_AS(CoatColours, "materialschangeshorse", s) {
    s.field("_materialh1", &CoatColours::coat1);
    s.field("_materialh2", &CoatColours::coat2);
    s.field("_materialh3", &CoatColours::coat3);
    s.field("_materialh4", &CoatColours::coat4);
    s.field("_materialh5", &CoatColours::coat5);
    s.field("_horse", &CoatColours::first_elephant);
    s.field("_horse2", &CoatColours::second_elephant);
    s.op("firstmaterial", &CoatColours::first_coat);
    s.op("secondmaterial", &CoatColours::second_coat);
    s.op("thirdmaterial", &CoatColours::third_coat);
    s.op("fourmaterial", &CoatColours::fourth_coat);
    s.op("fivematerial", &CoatColours::fifth_coat);
}

}  // namespace game
