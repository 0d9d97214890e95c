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

// Hands a GLib allocation or reference back through `Free` (g_free,
// g_variant_unref, ...) when its owner leaves scope.
template <auto Free>
struct GDeleter {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};

using GCharPtr = std::unique_ptr<char, GDeleter<g_free>>;
using GErrorPtr = std::unique_ptr<GError, GDeleter<g_error_free>>;
using GVariantPtr = std::unique_ptr<GVariant, GDeleter<g_variant_unref>>;
using GBytesPtr = std::unique_ptr<GBytes, GDeleter<g_bytes_unref>>;
// A list whose items are borrowed: only the list's own cells are freed.
using GListPtr = std::unique_ptr<GList, GDeleter<g_list_free>>;
// A NULL-terminated array of strings, freed with the strings it holds.
using GStrvPtr = std::unique_ptr<gchar*, GDeleter<g_strfreev>>;

}  // namespace lumvar
