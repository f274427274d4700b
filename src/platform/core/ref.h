#pragma once
// Object: the base of everything a Ref can point at. Ref<T>: a weak handle that reads as null once its
// target is destroyed, so no field ever dangles across frames.
#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/core/debug.h"

namespace jp {

class Object {
public:
  Object() : life_(std::make_shared<bool>(true)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { *life_ = false; }
  // Shared flag that turns false when this object is deleted; Refs keep it alive.
  const std::shared_ptr<bool>& life() const { return life_; }

private:
  std::shared_ptr<bool> life_;
};

template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Points at p (may be null); the Ref does not own it.
  Ref(T* p) : ptr_(p), life_(p ? static_cast<const Object*>(p)->life() : nullptr) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  // The target, or null once it has been destroyed.
  T* get() const { return (life_ && *life_) ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = get();
    JP_ASSERT(p != nullptr, "dereferenced a null or destroyed Ref");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
  T* ptr_ = nullptr;
  std::shared_ptr<bool> life_;
};

// A Ref<Base> seen as a Ref<Derived>, null when the target is not a Derived.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& r) {
  return Ref<To>(dynamic_cast<To*>(r.get()));
}

}  // namespace jp
