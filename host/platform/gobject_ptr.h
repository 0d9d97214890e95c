#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace lumvar {

// Owns one reference to a GObject; copying takes another reference.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Adopts a reference the caller already owns (a "transfer full" return).
  static GObjectPtr adopt(T* object) {
    GObjectPtr ptr;
    ptr.object_ = object;
    return ptr;
  }
  // Takes a new reference to a borrowed object.
  static GObjectPtr ref(T* object) { return adopt(object ? static_cast<T*>(g_object_ref(object)) : nullptr); }

  GObjectPtr(const GObjectPtr& other)
      : object_(other.object_ ? static_cast<T*>(g_object_ref(other.object_)) : nullptr) {}
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() {
    if (object_) g_object_unref(object_);
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// Frees GLib allocations (g_free) and GErrors when they leave scope.
struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

}  // namespace lumvar
