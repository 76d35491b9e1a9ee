#pragma once
// Objects and references.
//
// Every engine object (scene object, component, asset) registers in one process-wide slot table
// and is known by a Handle {index, generation}. Index 0 is never used, so a zero handle means
// "never set". When an object dies its slot's generation moves on, so every handle to it stops
// resolving: a Ref can never reach freed memory.
//
// Ref<T> offers the two tests of a reference:
//   if (ref)        the missing-reference test: missing when never set or destroyed;
//   ref.IsSet()     the plain test: missing only when never set.
//
// Objects are owned elsewhere (the World owns scene objects, a scene object its components, the
// asset store its assets); Ref never owns. All of this is main-thread only.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace platform {

struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    constexpr bool operator==(const Handle&) const = default;
};

class Object;

namespace detail {

// Resolves a handle to its live object, or nullptr once the object is gone.
Object* Resolve(Handle h);

// Active while a template object is being copied: handles of the originals resolve to the
// handles of their copies, so references inside the copied hierarchy point into the copy.
struct CloneContext {
    std::unordered_map<std::uint32_t, Handle> remap;  // original index -> copy handle
    static CloneContext* active;
};

inline Handle RemapForClone(Handle h) {
    if (CloneContext::active == nullptr || h.index == 0) return h;
    auto it = CloneContext::active->remap.find(h.index);
    return it != CloneContext::active->remap.end() ? it->second : h;
}

[[noreturn]] void MissingReference(const char* what);

}  // namespace detail

class Object {
  public:
    Object();
    // A copy is a new object with the same name; while a template is being copied it takes the
    // handle reserved for it.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    Handle GetHandle() const { return handle_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Reserves a handle that no object holds yet (it resolves to nothing until claimed).
    static Handle ReserveHandle();
    // Gives back a reserved handle that no object claimed.
    static void ReleaseReservedHandle(Handle h);
    // Number of live objects in the process; tests use it to see that nothing leaks.
    static std::size_t LiveCount();

  private:
    Handle handle_;
    std::string name_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : handle_(object ? static_cast<const Object*>(object)->GetHandle() : Handle{}) {}
    Ref(T& object) : Ref(&object) {}
    Ref(const Ref& other) : handle_(detail::RemapForClone(other.handle_)) {}
    Ref& operator=(const Ref& other) = default;
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other)
        : handle_(detail::RemapForClone(other.GetHandle())) {}

    static Ref FromHandle(Handle h) {
        Ref r;
        r.handle_ = h;
        return r;
    }

    // The missing-reference test.
    explicit operator bool() const { return detail::Resolve(handle_) != nullptr; }
    // The plain test.
    bool IsSet() const { return handle_.index != 0; }

    // The object, or nullptr when missing.
    T* Get() const {
        Object* o = detail::Resolve(handle_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    // Dereferencing a missing reference is a programming error and stops the process.
    T* operator->() const {
        T* p = Get();
        if (!p) detail::MissingReference(typeid(T).name());
        return p;
    }
    T& operator*() const { return *operator->(); }

    Handle GetHandle() const { return handle_; }
    // Same object (or both never set); a destroyed object still equals its own references.
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return handle_ == o.GetHandle();
    }
    bool operator==(const T* p) const { return handle_ == Ref(const_cast<T*>(p)).handle_; }

    void Reset() { handle_ = {}; }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(static_cast<Object*>(Get())));
    }

  private:
    Handle handle_;
};

}  // namespace platform

template <class T>
struct std::hash<platform::Ref<T>> {
    std::size_t operator()(const platform::Ref<T>& r) const noexcept {
        auto h = r.GetHandle();
        return (std::size_t(h.generation) << 32) ^ h.index;
    }
};
