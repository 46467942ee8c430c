// Handles to scene objects and components that read as none once the target is destroyed.
//
// Every long-lived pointer to something in a scene (fields, static instances, registry slots,
// task locals that outlive a wait, message arguments) is a Ref<T>: a slot and a generation in
// the process-wide handle table. Destruction bumps the generation, so stale handles miss.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

class Object;

// The process-wide table of live engine objects. Slot 0 is never used, so a zero Ref is none.
class HandleTable {
 public:
  static HandleTable& instance();
  struct Handle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
  };
  Handle acquire(Object* object);
  void release(Handle h);
  // The live object behind a handle, or nullptr.
  [[nodiscard]] Object* lookup(std::uint32_t slot, std::uint32_t generation) const {
    if (slot == 0 || slot >= entries_.size()) return nullptr;
    const Entry& e = entries_[slot];
    return e.generation == generation ? e.object : nullptr;
  }

 private:
  struct Entry {
    Object* object = nullptr;
    std::uint32_t generation = 1;
  };
  std::vector<Entry> entries_{1};
  std::vector<std::uint32_t> free_;
};

// Base of everything a Ref can point at.
class Object {
 public:
  Object() : handle_(HandleTable::instance().acquire(this)) {}
  virtual ~Object() { HandleTable::instance().release(handle_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  [[nodiscard]] HandleTable::Handle handle() const { return handle_; }
  // Stable identifier of this object for its lifetime (the handle slot and generation packed).
  [[nodiscard]] std::uint64_t instanceId() const { return (std::uint64_t(handle_.generation) << 32) | handle_.slot; }

 private:
  HandleTable::Handle handle_;
};

// A weak handle: operator bool is "alive", get() is nullptr after destruction.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* target) {  // NOLINT: implicit from a pointer is the common use
    if (target) h_ = static_cast<const Object*>(target)->handle();
  }
  Ref(const T& target) : Ref(&target) {}  // NOLINT
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT

  [[nodiscard]] T* get() const {
    Object* o = HandleTable::instance().lookup(h_.slot, h_.generation);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  // Cast to a derived or sibling type; none when the object is not a U.
  template <class U>
  [[nodiscard]] Ref<U> as() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }
  void reset() { h_ = {}; }
  // True when both were made from the same object (even if it is gone now).
  friend bool operator==(const Ref& a, const Ref& b) {
    return a.h_.slot == b.h_.slot && a.h_.generation == b.h_.generation;
  }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b && (b || !a.h_.slot || !a.get()); }
  [[nodiscard]] HandleTable::Handle handle() const { return h_; }

 private:
  HandleTable::Handle h_;
};

}  // namespace eng
