// image/HandleTable.h: tables that hand out small integer handles instead of
// pointers. A handle is a slot index; slot 0 is reserved and always empty, so
// handle 0 means "none" and every bad handle looks up to null.
//
// The table owns what is in its occupied slots: an object leaves only through
// Remove, and the caller of Remove releases and destroys it. The destructor frees
// the slot array alone.
//
// Handles are reused lowest first. The free slots above 0 wait in a min-heap, so
// Add finds the lowest in O(log n) instead of scanning from slot 1 (a picture of
// thousands of tiles would otherwise cost quadratic time). The heap's room grows
// with the slot array, so Remove never allocates and cannot fail.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <new>
#include <vector>

template <class Object>
class HandleTable {
public:
    struct Slot {
        Object* object = nullptr;
        bool inUse = false;
    };

    HandleTable() {
        slots_.push_back(Slot{});
        slots_[0].inUse = true;
    }
    virtual ~HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Stores the object in the lowest free slot above 0, appending one if none is
    // free. Returns 0, keeping nothing, when the array cannot grow.
    int32_t Add(Object* object) {
        size_t index = 0;
        if (!freeSlots_.empty()) {
            std::pop_heap(freeSlots_.begin(), freeSlots_.end(), std::greater<>());
            index = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            index = slots_.size();
            if (index > size_t(INT32_MAX)) return 0;
            try {
                slots_.push_back(Slot{});
            } catch (const std::bad_alloc&) {
                return 0;
            }
            try {
                freeSlots_.reserve(slots_.capacity());
            } catch (const std::bad_alloc&) {
                slots_.pop_back();
                return 0;
            }
        }
        slots_[index] = Slot{object, true};
        return int32_t(index);
    }

    // The object in the handle's slot, or null for 0, negative, out-of-range and
    // free slots.
    Object* Find(int32_t handle) const {
        if (handle < 1 || slots_.empty() || size_t(handle) >= slots_.size()) return nullptr;
        return slots_[size_t(handle)].object;
    }

    // Frees the handle's slot and hands its object to the caller; null and no
    // change for 0, bad handles and free slots.
    Object* Remove(int32_t handle) {
        const auto index = size_t(uint32_t(handle));
        if (handle == 0 || slots_.empty() || index >= slots_.size() || !slots_[index].inUse) return nullptr;
        Object* object = slots_[index].object;
        slots_[index] = Slot{};
        freeSlots_.push_back(uint32_t(index));  // within the room Add reserved
        std::push_heap(freeSlots_.begin(), freeSlots_.end(), std::greater<>());
        return object;
    }

    // Slot count, including the reserved slot 0.
    size_t SlotCount() const { return slots_.size(); }
    const Slot& SlotAt(size_t index) const { return slots_[index]; }

private:
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;  // min-heap of the free slots above 0
};

struct Texture;

// The module's textures (picture tiles and glyph atlases): the image layer's
// record, defined with the others in display/ModuleState.cpp.
extern HandleTable<Texture> TextureTable;
