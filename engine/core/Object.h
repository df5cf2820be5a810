#pragma once
// Base of nodes and components: gives every scene object a token that outlives it, so that
// references held by scripts see "destroyed" instead of dangling.
#include <memory>

namespace engine {

class Object;

struct ObjectToken {
    Object* object = nullptr;
};

class Object {
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Made on first use: most objects are never referenced, and a level has thousands.
    const std::shared_ptr<ObjectToken>& token() const {
        std::shared_ptr<ObjectToken>& slot = token_slot();
        if (!slot) slot = std::make_shared<ObjectToken>(ObjectToken{const_cast<Object*>(this)});
        return slot;
    }

protected:
    // Where the object keeps its token: a component beside its flags, a node with its rarely
    // used data, away from the transform the frame works on.
    virtual std::shared_ptr<ObjectToken>& token_slot() const = 0;
    // Tells the references that the object is gone; the destructor of each kind calls it.
    static void release_token(std::shared_ptr<ObjectToken>& slot) {
        if (slot) slot->object = nullptr;
    }
};

}  // namespace engine
