/*
 * Creates the save store on first use and saves its pending writes at the end of each frame.
 */
#include "engine/store/StoreSystem.h"

#include "engine/core/Engine.h"

namespace engine {

void StoreSystem::end_frame() {
    if (store_) store_->flush();
}

SaveStore& StoreSystem::store() {
    if (!store_) store_ = std::make_unique<SaveStore>();
    return *store_;
}

void StoreSystem::open(const std::filesystem::path& file) {
    // The new store loads its file before the old one is destroyed, so pending writes go first.
    if (store_) store_->flush();
    store_ = std::make_unique<SaveStore>(file);
}

SaveStore& save_store() { return Engine::current().system<StoreSystem>().store(); }

}  // namespace engine
