// HandleTable: reserved slot 0, lowest-first reuse, and lookups of bad handles.
#include "image/HandleTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Item {
    int id;
};

TEST(HandleTable, StartsWithOnlyTheReservedSlot) {
    HandleTable<Item> table;
    ASSERT_EQ(table.SlotCount(), 1u);
    EXPECT_TRUE(table.SlotAt(0).inUse);
    EXPECT_EQ(table.SlotAt(0).object, nullptr);
    Item a{1}, b{2};
    EXPECT_EQ(table.Add(&a), 1);
    EXPECT_EQ(table.Add(&b), 2);
    EXPECT_EQ(table.Find(1), &a);
    EXPECT_EQ(table.Find(2), &b);
}

TEST(HandleTable, BadHandlesFindAndRemoveNothing) {
    HandleTable<Item> table;
    Item a{1}, b{2};
    table.Add(&a);
    table.Add(&b);
    const int32_t slotCount = int32_t(table.SlotCount());
    for (int32_t handle : {0, -1, -5, INT32_MIN, slotCount, slotCount + 1, INT32_MAX}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(table.Find(handle), nullptr);
        EXPECT_EQ(table.Remove(handle), nullptr);
    }
    EXPECT_TRUE(table.SlotAt(0).inUse);  // Remove(0) left the reserved slot alone
    EXPECT_EQ(table.Find(1), &a);
    EXPECT_EQ(table.Find(2), &b);
}

TEST(HandleTable, RemoveHandsBackTheObjectOnce) {
    HandleTable<Item> table;
    Item a{1};
    const int32_t handle = table.Add(&a);
    EXPECT_EQ(table.Remove(handle), &a);
    EXPECT_EQ(table.Find(handle), nullptr);
    EXPECT_EQ(table.Remove(handle), nullptr);
    EXPECT_FALSE(table.SlotAt(size_t(handle)).inUse);
}

TEST(HandleTable, ReusesTheLowestFreeSlotThenGrowsByOne) {
    HandleTable<Item> table;
    Item items[5];
    EXPECT_EQ(table.Add(&items[0]), 1);
    EXPECT_EQ(table.Add(&items[1]), 2);
    EXPECT_EQ(table.Add(&items[2]), 3);
    table.Remove(2);
    table.Remove(1);
    EXPECT_EQ(table.Add(&items[3]), 1);
    EXPECT_EQ(table.Add(&items[4]), 2);
    const size_t full = table.SlotCount();
    EXPECT_EQ(table.Add(&items[0]), int32_t(full));  // all occupied: the new handle is the old slot count
    EXPECT_EQ(table.SlotCount(), full + 1);
    EXPECT_EQ(table.Find(2), &items[4]);
}

// Adds and removes in a long random order hand out exactly the handles of the
// plain rule: the lowest free slot above 0, else one past the last.
TEST(HandleTable, AnyOrderOfAddsAndRemovesKeepsTheLowestFreeRule) {
    HandleTable<Item> table;
    std::vector<bool> used(1, true);  // the model: slot 0 reserved
    Item item{0};
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int step = 0; step < 20000; ++step) {
        if (next() % 100 < 55) {
            const auto lowest = std::find(used.begin() + 1, used.end(), false);
            const int32_t expected = int32_t(lowest - used.begin());
            if (lowest == used.end()) used.push_back(true);
            else *lowest = true;
            ASSERT_EQ(table.Add(&item), expected) << "step " << step;
        } else {
            const int32_t handle = int32_t(next() % (used.size() + 2)) - 1;  // some bad ones too
            const bool held = handle > 0 && size_t(handle) < used.size() && used[size_t(handle)];
            ASSERT_EQ(table.Remove(handle), held ? &item : nullptr) << "step " << step;
            if (held) used[size_t(handle)] = false;
        }
    }
    EXPECT_EQ(table.SlotCount(), used.size());
}

}  // namespace
