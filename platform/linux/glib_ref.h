#pragma once

// Ownership of GLib and GObject handles, visible at the call site:
//   GRef<T> holds one reference to a GObject; adoptGRef() takes over a
//   reference the caller already owns, GRef<T>(ptr) adds one.
//   GUnique<T> frees a plain GLib allocation (g_free, GError, ...);
//   GUniqueOutPtr<T> is the out-parameter form of it.
//   CUnique<T, free> frees a handle of another C library with its own function.
//   ScopedSignal disconnects its handler when it goes away.

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <utility>

namespace webshell {

template <typename T> class GRef {
public:
    GRef() = default;
    explicit GRef(T* ptr)
        : m_ptr(ptr)
    {
        if (m_ptr)
            g_object_ref_sink(G_OBJECT(m_ptr));
    }
    GRef(const GRef& other)
        : GRef(other.m_ptr)
    {
    }
    GRef(GRef&& other) noexcept
        : m_ptr(std::exchange(other.m_ptr, nullptr))
    {
    }
    GRef& operator=(GRef other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }
    ~GRef()
    {
        if (m_ptr)
            g_object_unref(m_ptr);
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr; }
    T* leak() { return std::exchange(m_ptr, nullptr); }

    template <typename U> friend GRef<U> adoptGRef(U* ptr);

private:
    struct Adopt { };
    GRef(T* ptr, Adopt)
        : m_ptr(ptr)
    {
    }

    T* m_ptr = nullptr;
};

// Takes over a reference the caller owns (a "transfer full" return value).
template <typename T> GRef<T> adoptGRef(T* ptr)
{
    return GRef<T>(ptr, typename GRef<T>::Adopt {});
}

// Frees a handle of any C library with that library's own function, so that
// no header of it is needed here: `CUnique<SoupMultipart, soup_multipart_free>`.
template <auto freeFunction> struct CDeleter {
    template <typename T> void operator()(T* ptr) const { freeFunction(ptr); }
};
template <typename T, auto freeFunction> using CUnique = std::unique_ptr<T, CDeleter<freeFunction>>;

template <typename T> struct GUniqueDeleter : CDeleter<g_free> {
};
template <> struct GUniqueDeleter<GError> : CDeleter<g_error_free> {
};
template <> struct GUniqueDeleter<GKeyFile> : CDeleter<g_key_file_free> {
};
template <> struct GUniqueDeleter<GBytes> : CDeleter<g_bytes_unref> {
};
template <> struct GUniqueDeleter<GVariant> : CDeleter<g_variant_unref> {
};
template <> struct GUniqueDeleter<GHashTable> : CDeleter<g_hash_table_unref> {
};
template <> struct GUniqueDeleter<GUri> : CDeleter<g_uri_unref> {
};
template <> struct GUniqueDeleter<GHmac> : CDeleter<g_hmac_unref> {
};
template <> struct GUniqueDeleter<char*> : CDeleter<g_strfreev> {
};

template <typename T> using GUnique = std::unique_ptr<T, GUniqueDeleter<T>>;

// A list that owns one reference to each GObject in it.
inline void freeObjectList(GList* list)
{
    g_list_free_full(list, g_object_unref);
}
using GObjectList = CUnique<GList, freeObjectList>;

// An out-parameter that owns what the callee stores: `fn(..., &error.outPtr())`.
template <typename T> class GUniqueOutPtr {
public:
    GUniqueOutPtr() = default;
    GUniqueOutPtr(const GUniqueOutPtr&) = delete;
    GUniqueOutPtr& operator=(const GUniqueOutPtr&) = delete;
    ~GUniqueOutPtr() { reset(); }

    T*& outPtr()
    {
        reset();
        return m_ptr;
    }
    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr; }
    void reset()
    {
        if (m_ptr)
            GUniqueDeleter<T>()(m_ptr);
        m_ptr = nullptr;
    }

private:
    T* m_ptr = nullptr;
};

// Disconnects a signal handler when it goes away.
class ScopedSignal {
public:
    ScopedSignal() = default;
    ScopedSignal(gpointer instance, gulong handlerId)
        : m_instance(instance)
        , m_handlerId(handlerId)
    {
        g_object_add_weak_pointer(G_OBJECT(m_instance), &m_instance);
    }
    ScopedSignal(ScopedSignal&& other) noexcept { *this = std::move(other); }
    ScopedSignal& operator=(ScopedSignal&& other) noexcept
    {
        if (this != &other) {
            reset();
            if (other.m_instance) {
                g_object_remove_weak_pointer(G_OBJECT(other.m_instance), &other.m_instance);
                m_instance = std::exchange(other.m_instance, nullptr);
                m_handlerId = std::exchange(other.m_handlerId, 0);
                g_object_add_weak_pointer(G_OBJECT(m_instance), &m_instance);
            }
        }
        return *this;
    }
    ScopedSignal(const ScopedSignal&) = delete;
    ScopedSignal& operator=(const ScopedSignal&) = delete;
    ~ScopedSignal() { reset(); }

    void reset()
    {
        if (m_instance) {
            g_signal_handler_disconnect(m_instance, m_handlerId);
            g_object_remove_weak_pointer(G_OBJECT(m_instance), &m_instance);
        }
        m_instance = nullptr;
        m_handlerId = 0;
    }

private:
    gpointer m_instance = nullptr;
    gulong m_handlerId = 0;
};

} // namespace webshell
