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
    Object() : token_(std::make_shared<ObjectToken>(ObjectToken{this})) {}
    virtual ~Object() { token_->object = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<ObjectToken>& token() const { return token_; }

private:
    std::shared_ptr<ObjectToken> token_;
};

}  // namespace engine
