#include "model_runtime/CVornManager.h"

const CVornManager::AniSquene* CVornManager::GetAniSquene(std::string_view name) {
    for (const AniSquene& a : m_aniSquenes)
        if (a.name == name) return &a;
    return nullptr;
}
