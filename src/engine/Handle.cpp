/*
 * Hands out table slots, taking the most recently released one first and growing the table only
 * when none is free.
 */
#include "engine/Handle.h"

namespace engine {

std::vector<uint32_t>& HandleTable::FreeList() {
    static std::vector<uint32_t> freeList;
    return freeList;
}

uint32_t HandleTable::Acquire() {
    auto& freeList = FreeList();
    if (!freeList.empty()) {
        uint32_t slot = freeList.back();
        freeList.pop_back();
        return slot;
    }
    // A new slot starts at generation 1; a reused one keeps its bumped number.
    Slots().push_back(1);
    return static_cast<uint32_t>(Slots().size() - 1);
}

void HandleTable::Release(uint32_t slot) {
    ++Slots()[slot];  // every Ref taken before now reads as empty
    FreeList().push_back(slot);
}

}  // namespace engine
