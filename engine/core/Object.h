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
    virtual ~Object() {
        if (token_) token_->object = nullptr;
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Made on first use: most objects are never referenced, and a level has thousands.
    const std::shared_ptr<ObjectToken>& token() const {
        if (!token_) token_ = std::make_shared<ObjectToken>(ObjectToken{const_cast<Object*>(this)});
        return token_;
    }

private:
    mutable std::shared_ptr<ObjectToken> token_;
};

}  // namespace engine
