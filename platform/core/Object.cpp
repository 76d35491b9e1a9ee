#include "platform/core/Object.h"

#include <cstdio>
#include <vector>

namespace platform {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
    bool reserved = false;
};

struct SlotTable {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays unused: "never set"
    std::vector<std::uint32_t> freeList;
    std::size_t live = 0;

    Handle Allocate() {
        std::uint32_t index;
        if (!freeList.empty()) {
            index = freeList.back();
            freeList.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
        }
        slots[index].reserved = true;
        return {index, slots[index].generation};
    }

    void Bind(Handle h, Object* o) {
        slots[h.index].object = o;
        slots[h.index].reserved = false;
        ++live;
    }

    void Release(Handle h) {
        Slot& s = slots[h.index];
        s.object = nullptr;
        s.reserved = false;
        // Generation 0 is skipped so that a zero handle never matches a recycled slot.
        if (++s.generation == 0) s.generation = 1;
        freeList.push_back(h.index);
        --live;
    }
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

}  // namespace

namespace detail {

CloneContext* CloneContext::active = nullptr;

Object* Resolve(Handle h) {
    SlotTable& t = Table();
    if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

void MissingReference(const char* what) {
    std::fprintf(stderr, "fatal: access through a missing reference to %s\n", what);
    std::abort();
}

}  // namespace detail

Object::Object() : handle_(Table().Allocate()) {
    Table().Bind(handle_, this);
}

Object::Object(const Object& other) : name_(other.name_) {
    Handle reserved{};
    if (detail::CloneContext::active) {
        auto it = detail::CloneContext::active->remap.find(other.handle_.index);
        if (it != detail::CloneContext::active->remap.end()) reserved = it->second;
    }
    handle_ = reserved.index != 0 && Table().slots[reserved.index].reserved &&
                      Table().slots[reserved.index].generation == reserved.generation
                  ? reserved
                  : Table().Allocate();
    Table().Bind(handle_, this);
}

Object::~Object() {
    Table().Release(handle_);
}

Handle Object::ReserveHandle() {
    return Table().Allocate();
}

void Object::ReleaseReservedHandle(Handle h) {
    SlotTable& t = Table();
    if (h.index == 0 || h.index >= t.slots.size()) return;
    Slot& s = t.slots[h.index];
    if (!s.reserved || s.generation != h.generation) return;
    s.reserved = false;
    if (++s.generation == 0) s.generation = 1;
    t.freeList.push_back(h.index);
}

std::size_t Object::LiveCount() {
    return Table().live;
}

}  // namespace platform
