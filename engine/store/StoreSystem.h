#pragma once
// Ties a SaveStore to the engine: scripts reach it through save_store(), and the engine
// flushes it at the very end of every frame (after a scene switch, so writes made while a
// new scene is created are saved in the same frame).
#include "engine/core/System.h"
#include "engine/store/SaveStore.h"

#include <filesystem>
#include <memory>

namespace engine {

class StoreSystem : public System {
public:
    int order() const override { return 1000; }
    void end_frame() override;
    // The store in use; an in-memory one until open() is called.
    SaveStore& store();
    void open(const std::filesystem::path& file);

private:
    std::unique_ptr<SaveStore> store_;
};

// The running engine's save store.
SaveStore& save_store();

}  // namespace engine
