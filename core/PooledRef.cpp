/*
 * Forwards to RefKey, here where the record's class is complete.
 */
#include "core/PooledRef.h"

#include "core/PooledClassObject.h"

uint64_t PooledRefKeyOf(const PooledClassObject* record, uint32_t& slot) {
    return record->RefKey(slot);
}
