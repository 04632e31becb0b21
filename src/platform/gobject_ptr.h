/*
 * Defines unique_ptr aliases with deleters that release GLib, GObject and WebKit handles when they
 * go out of scope. Each deleter accepts null, so an empty handle needs no check.
 */
#pragma once
// Owning handles for GLib/WebKit objects.
#include <glib-object.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace tarvo {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes a new reference to an object owned by someone else.
template <class T>
GObjectPtr<T> ref_object(T* object) {
    // g_object_ref adds a reference, so this handle and the original owner each release their own.
    // A null object gives an empty handle.
    return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

struct ScriptReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const {
        if (reply) webkit_script_message_reply_unref(reply);
    }
};
using ScriptReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ScriptReplyUnref>;

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorFree {
    void operator()(GError* error) const {
        if (error) g_error_free(error);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace tarvo
