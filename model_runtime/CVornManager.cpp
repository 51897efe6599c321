#include "model_runtime/CVornManager.h"

const CVornManager::AniSquene* CVornManager::GetAniSquene(std::string_view name) {
    for (const AniSquene& a : _AniManeger)
        if (a._AniName == name) return &a;
    return nullptr;
}
