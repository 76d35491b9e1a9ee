#include "platform/core/Object.h"

#include <cstdio>
#include <vector>

namespace platform {
namespace {

using detail::Slot;

// Slot 0 stays unused ("never set"). A slot's generation moves on when its object dies, so the
// handles of the dead object stop resolving before the slot is handed out again.
struct SlotTable {
    SlotTable() {
        detail::g_slots = slots.data();
        detail::g_slotCount = static_cast<std::uint32_t>(slots.size());
    }
    std::vector<Slot> slots = std::vector<Slot>(1);
    std::vector<std::uint32_t> freeList;
    std::size_t live = 0;

    Handle Allocate(Object* o) {
        std::uint32_t index;
        if (!freeList.empty()) {
            index = freeList.back();
            freeList.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
            detail::g_slots = slots.data();
            detail::g_slotCount = static_cast<std::uint32_t>(slots.size());
        }
        slots[index].object = o;
        ++live;
        return {index, slots[index].generation};
    }

    void Release(Handle h) {
        Slot& s = slots[h.index];
        s.object = nullptr;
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

const Slot* g_slots = nullptr;
std::uint32_t g_slotCount = 0;

void MissingReference(const char* what) {
    std::fprintf(stderr, "fatal: access through a missing reference to %s\n", what);
    std::abort();
}

}  // namespace detail

Object::Object() : handle_(Table().Allocate(this)) {}

Object::Object(const Object& other) : handle_(Table().Allocate(this)), name_(other.name_) {}

Object::~Object() {
    Table().Release(handle_);
}

std::size_t Object::LiveCount() {
    return Table().live;
}

}  // namespace platform
