#pragma once
// Owning handles for GLib and GObject values, so nothing leaks on an early return.

#include <glib-object.h>

#include <memory>

namespace tallowick::shell::gtk {

// Releases with `Free`, for the boxed and reference-counted types of GLib and the
// libraries built on it: GHandle<WebKitUserScript, &webkit_user_script_unref>.
template <auto Free>
struct FreeWith {
    template <class T>
    void operator()(T* value) const noexcept {
        Free(value);
    }
};
template <class T, auto Free>
using GHandle = std::unique_ptr<T, FreeWith<Free>>;

using GVariantPtr = GHandle<GVariant, &g_variant_unref>;
using GVariantIterPtr = GHandle<GVariantIter, &g_variant_iter_free>;

struct GObjectUnref {
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
// Holds one reference to a GObject (not to a floating widget: sink it first).
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const noexcept { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer memory) const noexcept { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

struct GBytesUnref {
    void operator()(GBytes* bytes) const noexcept { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

// For functions that report through a GError** out-parameter.
class GErrorOut {
public:
    explicit GErrorOut(GErrorPtr& owner) : owner_(owner) {}
    ~GErrorOut() { owner_.reset(error_); }
    operator GError**() { return &error_; }

private:
    GErrorPtr& owner_;
    GError* error_ = nullptr;
};

// Ties a heap value to a signal connection: deleted when the handler is disconnected
// (which GLib does when the object is finalised).
template <class T>
void delete_closure_data(gpointer data, GClosure*) noexcept {
    delete static_cast<T*>(data);
}

template <class T, class Callback>
gulong connect_with_owned_data(gpointer instance, const char* signal, Callback callback,
                               std::unique_ptr<T> data) {
    return g_signal_connect_data(instance, signal, G_CALLBACK(callback), data.release(),
                                 &delete_closure_data<T>, GConnectFlags{});
}

}  // namespace tallowick::shell::gtk
