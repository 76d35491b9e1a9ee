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
//
// Copying a Ref is a plain copy: it names the same object, wherever and whenever it is copied.
// Pointing references into a copied hierarchy is a separate, explicit step of copying: the World
// fills a ReferenceMap from each original's handle to its copy's, then every copied component
// rewrites the references among its settings through RemapReferences (Settings.h), however the
// component itself is written. The map matches whole handles, index and generation, so a stale
// reference whose slot now holds an object inside the copied hierarchy stays stale in the copy.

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

// The slot table's storage, as Resolve reads it: slot i holds the object of index i and the
// generation its live handle carries (slot 0 stays empty). Object.cpp owns the table and keeps
// these current whenever the table grows.
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
extern const Slot* g_slots;
extern std::uint32_t g_slotCount;

// Resolves a handle to its live object, or nullptr once the object is gone. Inline: every
// reference read in every frame comes through here.
inline Object* Resolve(Handle h) {
    if (h.index >= g_slotCount) return nullptr;
    const Slot& s = g_slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

[[noreturn]] void MissingReference(const char* what);

}  // namespace detail

class Object {
  public:
    Object();
    // A copy is a new object (a handle of its own) with the same name.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    Handle GetHandle() const { return handle_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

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
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : handle_(other.GetHandle()) {}

    // For code that keeps handles apart from their type (remapping, queues): the handle must
    // have come from a Ref<T> or a Ref of a type derived from T.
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

// The handles of the originals of one copy, each paired with its copy's handle.
class ReferenceMap {
  public:
    void Add(Handle original, Handle copy) { map_[Key(original)] = copy; }
    // The copy's handle for an original, or `h` itself for anything outside the copy.
    Handle operator()(Handle h) const {
        if (h.index == 0) return h;
        auto it = map_.find(Key(h));
        return it != map_.end() ? it->second : h;
    }

  private:
    static std::uint64_t Key(Handle h) { return (std::uint64_t(h.generation) << 32) | h.index; }
    std::unordered_map<std::uint64_t, Handle> map_;
};

// A reference to an original names its copy afterwards. The copy of an object is of the same
// type as the object, so the reference keeps its type.
template <class T>
void RemapReferences(Ref<T>& ref, const ReferenceMap& map) {
    ref = Ref<T>::FromHandle(map(ref.GetHandle()));
}

}  // namespace platform

template <class T>
struct std::hash<platform::Ref<T>> {
    std::size_t operator()(const platform::Ref<T>& r) const noexcept {
        auto h = r.GetHandle();
        return (std::size_t(h.generation) << 32) ^ h.index;
    }
};
