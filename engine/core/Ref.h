#pragma once
// Ref<T>: a script's reference to a node or component set by the scene content.
// Using it while unset (or after its target was destroyed) raises a ContentFault that
// names the field. Array<T>: a content array whose out-of-range index is a ContentFault.
#include "engine/core/ContentFault.h"
#include "engine/core/Object.h"

#include <fmt/format.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace engine {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(T* target) { set(target); }  // NOLINT: implicit, like a raw pointer

    void set(T* target) {
        ptr_ = target;
        token_ = target ? static_cast<const Object*>(target)->token() : nullptr;
    }
    Ref& operator=(T* target) {
        set(target);
        return *this;
    }
    // Assigning another reference keeps this field's own name for fault messages.
    Ref(const Ref&) = default;
    Ref& operator=(const Ref& other) {
        ptr_ = other.ptr_;
        token_ = other.token_;
        if (!name_) name_ = other.name_;
        return *this;
    }

    // The target, or nullptr when unset or destroyed.
    T* try_get() const noexcept { return token_ && token_->object ? ptr_ : nullptr; }
    T& get() const {
        if (T* p = try_get()) return *p;
        content_fault(fmt::format("reference \"{}\" is not set", name_ ? name_ : "?"));
    }
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }
    explicit operator bool() const noexcept { return try_get() != nullptr; }
    bool operator==(const T* other) const noexcept { return try_get() == other; }

    void set_field_name(const char* name) { name_ = name; }
    const char* field_name() const { return name_; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<ObjectToken> token_;
    const char* name_ = nullptr;
};

template <typename T>
class Array {
public:
    Array() = default;
    Array(std::initializer_list<T> items) : items_(items) {}
    // Assigning another array keeps this field's own name for fault messages.
    Array(const Array&) = default;
    Array& operator=(const Array& other) {
        items_ = other.items_;
        if (!name_) name_ = other.name_;
        return *this;
    }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    int length() const { return static_cast<int>(items_.size()); }

    T& operator[](long long i) { return items_[check(i)]; }
    const T& operator[](long long i) const { return items_[check(i)]; }

    std::vector<T>& items() { return items_; }
    const std::vector<T>& items() const { return items_; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    void set_field_name(const char* name) { name_ = name; }

private:
    std::size_t check(long long i) const {
        if (i < 0 || static_cast<std::size_t>(i) >= items_.size())
            content_fault(fmt::format("index {} is out of range of \"{}\" (size {})", i, name_ ? name_ : "?",
                                      items_.size()));
        return static_cast<std::size_t>(i);
    }
    std::vector<T> items_;
    const char* name_ = nullptr;
};

}  // namespace engine
