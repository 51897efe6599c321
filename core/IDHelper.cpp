#include "core/IDHelper.h"

#include "core/Logger.h"

std::mutex IDHelper::o;

uint32_t IDHelper::GetID() {
    std::lock_guard<std::mutex> lock(o);
    // Ids 1 .. maxvalue-1 exist; when all of them are taken no search can succeed.
    const uint64_t capacity = maxvalue > 0 ? uint64_t(maxvalue) - 1 : 0;
    if (usingID.size() >= capacity) {
        Logger::LogError("IDHelper: every id below {0} is in use", maxvalue);
        return 0;
    }
    // A free id exists, so at most maxvalue + 1 steps reach it (one pass up to the limit and one
    // from 1); the explicit bound keeps the loop finite even if that reasoning were ever broken.
    for (uint64_t steps = 0; steps <= uint64_t(maxvalue) + 1; ++steps) {
        ++ID;
        if (HasIDLocked(ID)) continue;
        usingID.insert(ID);
        return ID;
    }
    Logger::LogError("IDHelper: no free id found below {0}", maxvalue);
    return 0;
}

bool IDHelper::HasIDLocked(uint32_t id) {
    if (id == 0) return true;
    if (id >= maxvalue) {
        ID = 0;
        return true;
    }
    return usingID.count(id) != 0;
}

bool IDHelper::HasID(uint32_t id) {
    std::lock_guard<std::mutex> lock(o);
    return HasIDLocked(id);
}

void IDHelper::UnRegister(uint32_t id) {
    std::lock_guard<std::mutex> lock(o);
    usingID.erase(id);
}

int IDHelper::GetCount() const {
    std::lock_guard<std::mutex> lock(o);
    return static_cast<int>(usingID.size());
}

void IDHelper::ResetID() {
    std::lock_guard<std::mutex> lock(o);
    ID = 0;
}

void IDHelper::Reset() {
    std::lock_guard<std::mutex> lock(o);
    ID = 0;
    usingID.clear();
}
