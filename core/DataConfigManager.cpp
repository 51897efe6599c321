/*
 * Parses JSON lists into id-keyed tables that own their records, and answers lookups on those
 * tables. AddConfigs picks a table by name, empties it and refills it through FillNested or
 * FillFlat; the getters then hand out pointers into the same tables. Those pointers stay good only
 * until AddConfigs runs again for that name or ClearCache runs, since both destroy the records.
 * The static functions at the end use no table: they work on the status record passed in.
 */
#include "core/DataConfigManager.h"

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/Tool.h"
#include "lua/LuaObject.h"

namespace {

// The parse call's own result is not looked at: the optional starts empty, so callers test it to
// learn whether a list arrived. A list with no elements is still a list and simply adds nothing.
template <class Rec>
std::optional<std::vector<std::unique_ptr<Rec>>> ParseList(std::string_view content) {
    std::optional<std::vector<std::unique_ptr<Rec>>> list;
    Tool::TryJsonToDeserializeObject(content, list);
    return list;
}

// Two-level tables: the first record of an id and level wins; later ones are dropped.
template <class Rec, class IdOf, class LevelOf, class Prepare>
void FillNested(DataTable<DataTable<Rec>>& table, std::string_view content, IdOf id, LevelOf level,
                Prepare prepare) {
    auto list = ParseList<Rec>(content);
    if (!list) return;
    // Counts records, not distinct ids, so it is an upper bound: 3 ids with 10 levels each reserve
    // 30 outer entries and use 3.
    table.Reserve(list->size());
    for (std::unique_ptr<Rec>& r : *list) {
        if (!r) continue;  // a null entry of the list holds no record
        // Runs before the duplicate test, so a record that is dropped below has been prepared too.
        prepare(*r);
        // Both keys are read before the move, which leaves r null.
        const int32_t key = id(*r);
        const int32_t lv = level(*r);
        // Records (7,1), (7,2), (7,1) give one inner table for id 7 with levels 1 and 2; the third
        // record is destroyed inside TryAdd.
        table.GetOrAdd(key).TryAdd(lv, std::move(r));
    }
}

// One-level tables: a repeated id fails the hand-over; the records before it stay.
template <class Rec, class IdOf>
void FillFlat(DataTable<Rec>& table, std::string_view content, std::string_view name, IdOf id) {
    auto list = ParseList<Rec>(content);
    if (!list) return;
    table.Reserve(list->size());
    for (std::unique_ptr<Rec>& r : *list) {
        if (!r) continue;  // a null entry of the list holds no record
        const int32_t key = id(*r);
        // Nulls were skipped above, so a null result here can only mean a taken id. With ids 3, 5,
        // 3, 8 the table keeps 3 and 5, the second 3 throws and 8 is not reached. The message uses
        // the saved key because the record is already gone.
        if (!table.TryAdd(key, std::move(r)))
            throw std::runtime_error("An item with the same key has already been added. Key: " +
                                     std::to_string(key) + " (table " + std::string(name) + ")");
    }
}

// A missing id and a missing level both give null; callers cannot tell them apart.
template <class Rec>
const Rec* FindNested(const DataTable<DataTable<Rec>>& t, int id, int lv) {
    const DataTable<Rec>* inner = t.Find(id);
    return inner ? inner->Find(lv) : nullptr;
}

// Records travel to and from replacements as mutable pointers (one bound class per record type).
template <class Rec>
Rec* Mutable(const Rec* r) {
    return const_cast<Rec*>(r);
}

}  // namespace

namespace Saroq {

DataConfigManager::DataConfigManager() {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

void DataConfigManager::Startup() {
    PATCH_SLOT(kStartup);
}

void DataConfigManager::OnApplicationQuit() {
    PATCH_SLOT(kOnApplicationQuit);
    // Goes through ClearCache's own slot test, so a replacement of ClearCache also takes effect on
    // quit.
    ClearCache();
}

const DataTable<HeroData>& DataConfigManager::GetAllConfigs_dicHero_HeroData() const {
    if (s_patch.IsPatched(kGetAllHero)) [[unlikely]]
        s_patch.Call(kGetAllHero, Mutable(this));
    // Returned whether or not a replacement ran, so callers see what it did to the table. Don't
    // refill or clear the table while walking it.
    return dicHero_HeroData;
}

const DataTable<SkillBaseData>& DataConfigManager::GetAllConfigs_dicSkillBaseData() const {
    if (s_patch.IsPatched(kGetAllSkillBase)) [[unlikely]]
        s_patch.Call(kGetAllSkillBase, Mutable(this));
    return dicSkillBaseData;
}

void DataConfigManager::AddConfigs(std::string_view name, std::string_view content) {
    PATCH_SLOT(kAddConfigs, std::string(name), std::string(content));
    // For tables whose records need no work before they are stored.
    auto none = [](auto&) {};
    if (name == "dicStatusListData") {
        // Emptied before parsing, in this branch and the others, so text that fails to parse does
        // not leave the old records in place.
        dicStatusListData.Clear();
        // actionsInfo is derived from the record's id and strAnimChange while loading, so readers
        // find it already filled.
        FillNested(
            dicStatusListData, content, [](const StatusData& r) { return r.nStatusID; },
            [](const StatusData& r) { return r.nLevel; },
            [](StatusData& r) { r.actionsInfo = ActionInfo::GetActionInfos(r.nStatusID, r.strAnimChange); });
    } else if (name == "dicSkill_SkillLevelData") {
        dicSkill_SkillLevelData.Clear();
        // The level is unsigned in the record and used as the int key.
        FillNested(
            dicSkill_SkillLevelData, content, [](const SkillLevelData& r) { return r.nSkillID; },
            [](const SkillLevelData& r) { return static_cast<int32_t>(r.nLevel); }, none);
    } else if (name == "dicHeroSkinData") {
        dicHeroSkinData.Clear();
        // The skin id takes the place of the level, so two heroes may use the same skin id without
        // clashing.
        FillNested(
            dicHeroSkinData, content, [](const HeroSkinInfoData& r) { return r.nHeroID; },
            [](const HeroSkinInfoData& r) { return r.nSkinID; }, none);
    } else if (name == "dicSkillBaseData") {
        dicSkillBaseData.Clear();
        FillFlat(dicSkillBaseData, content, name, [](const SkillBaseData& r) { return r.nSkillID; });
    } else if (name == "dicHero_HeroData") {
        dicHero_HeroData.Clear();
        FillFlat(dicHero_HeroData, content, name, [](const HeroData& r) { return r.nHeroId; });
    } else if (name == "dicBullet_BulletData") {
        dicBullet_BulletData.Clear();
        FillFlat(dicBullet_BulletData, content, name, [](const BulletData& r) { return r.nBulletID; });
    } else if (name == "dicMonsterData") {
        dicMonsterData.Clear();
        FillFlat(dicMonsterData, content, name, [](const MonsterCfgData& r) { return r.nMonsterID; });
    } else if (name == "dicBulletStatuData") {
        dicBulletStatuData.Clear();
        FillFlat(dicBulletStatuData, content, name,
                 [](const BulletStatuData& r) { return r.nBulletStatuID; });
    }
}

// A replacement's record is returned as it comes, without consulting the table. Otherwise the
// table keeps ownership and null means not found.
const StatusData* DataConfigManager::GetConfigJsonData_dicStatusListData(int id, int lv) const {
    if (s_patch.IsPatched(kGetStatus)) [[unlikely]]
        return s_patch.Invoke<StatusData*>(kGetStatus, Mutable(this), id, lv);
    return FindNested(dicStatusListData, id, lv);
}
const SkillLevelData* DataConfigManager::GetConfigJsonData_dicSkill_SkillLevelData(int id, int lv) const {
    if (s_patch.IsPatched(kGetSkillLevel)) [[unlikely]]
        return s_patch.Invoke<SkillLevelData*>(kGetSkillLevel, Mutable(this), id, lv);
    return FindNested(dicSkill_SkillLevelData, id, lv);
}
const HeroSkinInfoData* DataConfigManager::GetConfigJsonData_dicHeroSkinData(int id, int skinid) const {
    if (s_patch.IsPatched(kGetHeroSkin)) [[unlikely]]
        return s_patch.Invoke<HeroSkinInfoData*>(kGetHeroSkin, Mutable(this), id, skinid);
    return FindNested(dicHeroSkinData, id, skinid);
}
const SkillBaseData* DataConfigManager::GetConfigJsonData_dicSkillBaseData(int id) const {
    if (s_patch.IsPatched(kGetSkillBase)) [[unlikely]]
        return s_patch.Invoke<SkillBaseData*>(kGetSkillBase, Mutable(this), id);
    return dicSkillBaseData.Find(id);
}
const HeroData* DataConfigManager::GetConfigJsonData_dicHero_HeroData(int id) const {
    if (s_patch.IsPatched(kGetHero)) [[unlikely]]
        return s_patch.Invoke<HeroData*>(kGetHero, Mutable(this), id);
    return dicHero_HeroData.Find(id);
}
const BulletData* DataConfigManager::GetConfigJsonData_dicBullet_BulletData(int id) const {
    if (s_patch.IsPatched(kGetBullet)) [[unlikely]]
        return s_patch.Invoke<BulletData*>(kGetBullet, Mutable(this), id);
    return dicBullet_BulletData.Find(id);
}
const MonsterCfgData* DataConfigManager::GetConfigJsonData_dicMonsterData(int id) const {
    if (s_patch.IsPatched(kGetMonster)) [[unlikely]]
        return s_patch.Invoke<MonsterCfgData*>(kGetMonster, Mutable(this), id);
    return dicMonsterData.Find(id);
}
const BulletStatuData* DataConfigManager::GetConfigJsonData_dicBulletStatuData(int id) const {
    if (s_patch.IsPatched(kGetBulletStatu)) [[unlikely]]
        return s_patch.Invoke<BulletStatuData*>(kGetBulletStatu, Mutable(this), id);
    return dicBulletStatuData.Find(id);
}

namespace {
// Gathers one numbered group of status fields so that the functions below can loop over the five
// groups.
struct Slot {
    int32_t index, percent, transform;
};
// Keep the order 1 to 5: the lookups below stop at the first match.
std::array<Slot, 5> SlotsOf(const StatusData& d) {
    return {
        Slot{d.nIndex1, d.nPercent1, d.nTransformValue1}, Slot{d.nIndex2, d.nPercent2, d.nTransformValue2},
        Slot{d.nIndex3, d.nPercent3, d.nTransformValue3}, Slot{d.nIndex4, d.nPercent4, d.nTransformValue4},
        Slot{d.nIndex5, d.nPercent5, d.nTransformValue5}};
}
}  // namespace

std::vector<STValueChange> DataConfigManager::GetValueChange(const StatusData* data) {
    std::vector<STValueChange> out;
    if (s_patch.IsPatched(kGetValueChange)) [[unlikely]] {
        // The script's records are copied by value and nulls skipped, so a replacement may yield
        // any number of entries.
        for (STValueChange* v : s_patch.Invoke<std::vector<STValueChange*>>(kGetValueChange, Mutable(data)))
            if (v) out.push_back(*v);
        return out;
    }
    if (!data) return out;
    // No slot is filtered out: a non-null record always gives five entries, in slot order.
    for (const Slot& s : SlotsOf(*data)) {
        STValueChange& v = out.emplace_back();
        v.usIndex = s.index;
        v.stPercent = s.percent;
        v.iTransform = s.transform;
    }
    return out;
}

// Packs the effect codes into a bit mask: codes 1 and 3 give 2 + 8 = 10. A null record and an
// empty code list both give 0.
int DataConfigManager::GetClientEffect(const StatusData* data) {
    if (s_patch.IsPatched(kGetClientEffect)) [[unlikely]]
        return s_patch.Invoke<int>(kGetClientEffect, Mutable(data));
    if (!data) return 0;
    uint32_t bits = 0;
    // The mask keeps the shift within 0 to 31, as a wider one is undefined. Code 33 therefore sets
    // the same bit as code 1, and code 31 makes the returned int negative.
    for (int32_t code : data->nClientEffect) bits |= 1u << (static_cast<uint32_t>(code) & 31u);
    return static_cast<int>(bits);
}

bool DataConfigManager::IsHasValueChange(const StatusData* data, int index) {
    if (s_patch.IsPatched(kIsHasValueChange)) [[unlikely]]
        return s_patch.Invoke<bool>(kIsHasValueChange, Mutable(data), index);
    if (!data) return false;
    for (const Slot& s : SlotsOf(*data))
        if (s.index == index) return true;
    return false;
}

// The first matching slot wins and nothing is summed: slots (4, 10%) and (4, 25%) give 10 for
// index 4. A 0 may be a stored value or no match; IsHasValueChange tells which.
int DataConfigManager::GetValueChangePercent(const StatusData* data, int index) {
    if (s_patch.IsPatched(kGetValueChangePercent)) [[unlikely]]
        return s_patch.Invoke<int>(kGetValueChangePercent, Mutable(data), index);
    if (!data) return 0;
    for (const Slot& s : SlotsOf(*data))
        if (s.index == index) return s.percent;
    return 0;
}

// Uses the same first-match rule as GetValueChangePercent, so both answers come from the same
// slot.
int DataConfigManager::GetValueChangeTransform(const StatusData* data, int index) {
    if (s_patch.IsPatched(kGetValueChangeTransform)) [[unlikely]]
        return s_patch.Invoke<int>(kGetValueChangeTransform, Mutable(data), index);
    if (!data) return 0;
    for (const Slot& s : SlotsOf(*data))
        if (s.index == index) return s.transform;
    return 0;
}

// Clearing a nested table destroys its inner tables with their records. The manager stays usable,
// and AddConfigs can fill the tables again.
void DataConfigManager::ClearCache() {
    PATCH_SLOT(kClearCache);
    dicStatusListData.Clear();
    dicSkill_SkillLevelData.Clear();
    dicSkillBaseData.Clear();
    dicHero_HeroData.Clear();
    dicBullet_BulletData.Clear();
    dicHeroSkinData.Clear();
    dicMonsterData.Clear();
    dicBulletStatuData.Clear();
}

}  // namespace Saroq
