#pragma once
// One object registered with the battle culling grid (a pooled record), and the list of records
// standing in one grid cell.
#include <cstdint>
#include <vector>

#include "core/PooledClassObject.h"

class IDynamicCulling;

class DynamicCuller : public PooledClassObject {
public:
    static DynamicCuller* Get();

    void OnRelease() override { ResetData(); }
    void OnInit() override { ResetData(); }
    // Clears the shown flag, the object and the id; the cell stays as it was.
    void ResetData();

    // Binds the object. When the object is itself a pooled record, its current use is noted, so
    // the grid never calls an object that went back to its pool without unregistering.
    void SetItem(IDynamicCulling* obj);
    // The object, or null when none is bound or it has been released since it was bound.
    IDynamicCulling* LiveItem() const;

    bool isActive = false;  // shown by the window pass and not hidden since
    IDynamicCulling* item = nullptr;
    uint32_t ID = 0;
    int xindex = 0;
    int zindex = 0;

private:
    // Set when the object is a pooled record: names the use it was bound in.
    PooledRef<const PooledClassObject> m_itemRecord;
    bool m_itemPooled = false;
};

class DynamicCullerGroup {
public:
    std::vector<DynamicCuller*> group;
};
