/*
 * Both record kinds are drawn from a ClassObjPool of their own type.
 */
#include "units/BaseProperty.h"

#include "core/ClassObjPool.h"

sMonsterProperty* sMonsterProperty::Get() {
    return ClassObjPool<sMonsterProperty>::Get();
}

sBulletProperty* sBulletProperty::Get() {
    return ClassObjPool<sBulletProperty>::Get();
}
