#include "core/DataConfigManager.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/Tool.h"

namespace {

template <class Rec>
std::optional<std::vector<Rec>> ParseList(std::string_view content) {
    std::optional<std::vector<Rec>> list;
    Tool::TryJsonToDeserializeObject(content, list);
    return list;
}

// Two-level tables: the first record of an id and level wins; later ones are dropped.
template <class Rec, class IdOf, class LevelOf, class Prepare>
void FillNested(DataTable<DataTable<Rec>>& table, std::string_view content, IdOf id, LevelOf level,
                Prepare prepare) {
    auto list = ParseList<Rec>(content);
    if (!list) return;
    table.Reserve(list->size());
    for (Rec& r : *list) {
        prepare(r);
        const int32_t key = id(r);
        const int32_t lv = level(r);
        table.GetOrAdd(key).TryAdd(lv, std::move(r));
    }
}

// One-level tables: a repeated id fails the hand-over; the records before it stay.
template <class Rec, class IdOf>
void FillFlat(DataTable<Rec>& table, std::string_view content, std::string_view name, IdOf id) {
    auto list = ParseList<Rec>(content);
    if (!list) return;
    table.Reserve(list->size());
    for (Rec& r : *list) {
        const int32_t key = id(r);
        if (!table.TryAdd(key, std::move(r)))
            throw std::runtime_error("An item with the same key has already been added. Key: " +
                                     std::to_string(key) + " (table " + std::string(name) + ")");
    }
}

template <class Rec>
const Rec* FindNested(const DataTable<DataTable<Rec>>& t, int id, int lv) {
    const DataTable<Rec>* inner = t.Find(id);
    return inner ? inner->Find(lv) : nullptr;
}

}  // namespace

void DataConfigManager::AddConfigs(std::string_view name, std::string_view content) {
    auto none = [](auto&) {};
    if (name == "dicStatusListData") {
        dicStatusListData.Clear();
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

const StatusData* DataConfigManager::GetConfigJsonData_dicStatusListData(int id, int lv) const {
    return FindNested(dicStatusListData, id, lv);
}
const SkillLevelData* DataConfigManager::GetConfigJsonData_dicSkill_SkillLevelData(int id, int lv) const {
    return FindNested(dicSkill_SkillLevelData, id, lv);
}
const HeroSkinInfoData* DataConfigManager::GetConfigJsonData_dicHeroSkinData(int id, int skinid) const {
    return FindNested(dicHeroSkinData, id, skinid);
}
const SkillBaseData* DataConfigManager::GetConfigJsonData_dicSkillBaseData(int id) const {
    return dicSkillBaseData.Find(id);
}
const HeroData* DataConfigManager::GetConfigJsonData_dicHero_HeroData(int id) const {
    return dicHero_HeroData.Find(id);
}
const BulletData* DataConfigManager::GetConfigJsonData_dicBullet_BulletData(int id) const {
    return dicBullet_BulletData.Find(id);
}
const MonsterCfgData* DataConfigManager::GetConfigJsonData_dicMonsterData(int id) const {
    return dicMonsterData.Find(id);
}
const BulletStatuData* DataConfigManager::GetConfigJsonData_dicBulletStatuData(int id) const {
    return dicBulletStatuData.Find(id);
}

namespace {
struct Slot {
    int32_t index, percent, transform;
};
std::array<Slot, 5> SlotsOf(const StatusData& d) {
    return {
        Slot{d.nIndex1, d.nPercent1, d.nTransformValue1}, Slot{d.nIndex2, d.nPercent2, d.nTransformValue2},
        Slot{d.nIndex3, d.nPercent3, d.nTransformValue3}, Slot{d.nIndex4, d.nPercent4, d.nTransformValue4},
        Slot{d.nIndex5, d.nPercent5, d.nTransformValue5}};
}
}  // namespace

std::vector<STValueChange> DataConfigManager::GetValueChange(const StatusData* data) {
    std::vector<STValueChange> out;
    if (!data) return out;
    for (const Slot& s : SlotsOf(*data)) out.push_back(STValueChange{s.index, s.percent, s.transform});
    return out;
}

int DataConfigManager::GetClientEffect(const StatusData* data) {
    if (!data) return 0;
    uint32_t bits = 0;
    for (int32_t code : data->nClientEffect) bits |= 1u << (static_cast<uint32_t>(code) & 31u);
    return static_cast<int>(bits);
}

bool DataConfigManager::IsHasValueChange(const StatusData* data, int index) {
    if (!data) return false;
    for (const Slot& s : SlotsOf(*data))
        if (s.index == index) return true;
    return false;
}

int DataConfigManager::GetValueChangePercent(const StatusData* data, int index) {
    if (!data) return 0;
    for (const Slot& s : SlotsOf(*data))
        if (s.index == index) return s.percent;
    return 0;
}

int DataConfigManager::GetValueChangeTransform(const StatusData* data, int index) {
    if (!data) return 0;
    for (const Slot& s : SlotsOf(*data))
        if (s.index == index) return s.transform;
    return 0;
}

void DataConfigManager::ClearCache() {
    dicStatusListData.Clear();
    dicSkill_SkillLevelData.Clear();
    dicSkillBaseData.Clear();
    dicHero_HeroData.Clear();
    dicBullet_BulletData.Clear();
    dicHeroSkinData.Clear();
    dicMonsterData.Clear();
    dicBulletStatuData.Clear();
}
