/*
 * Takes trail sections from the shared object pool and gives them back through Release.
 */
#include "model_runtime/TronTrailSection.h"

#include "core/ClassObjPool.h"

TronTrailSection* TronTrailSection::Get() {
    return ClassObjPool<TronTrailSection>::Get();
}

void TronTrailSection::Destory() {
    Release();
}
