#pragma once
// The game-data tables the scripts hand over as JSON, read by id (and level or skin) by units,
// statuses, skills, bullets and effects. Readers get the stored records; they must not change them.
#include <string_view>
#include <vector>

#include "core/DataConfigData.h"
#include "core/DataTable.h"

class DataConfigManager {
public:
    DataTable<DataTable<StatusData>> dicStatusListData;
    DataTable<DataTable<SkillLevelData>> dicSkill_SkillLevelData;
    DataTable<SkillBaseData> dicSkillBaseData;
    DataTable<HeroData> dicHero_HeroData;
    DataTable<BulletData> dicBullet_BulletData;
    DataTable<DataTable<HeroSkinInfoData>> dicHeroSkinData;
    DataTable<MonsterCfgData> dicMonsterData;
    DataTable<BulletStatuData> dicBulletStatuData;

    // Replaces the table `name`. Text that is not the table's JSON list leaves it empty (the
    // reading logs why). A repeated id in a one-level table throws std::runtime_error after the
    // records before it were added. An unknown name does nothing.
    void AddConfigs(std::string_view name, std::string_view content);

    const StatusData* GetConfigJsonData_dicStatusListData(int id, int lv) const;
    const SkillLevelData* GetConfigJsonData_dicSkill_SkillLevelData(int id, int lv) const;
    const HeroSkinInfoData* GetConfigJsonData_dicHeroSkinData(int id, int skinid) const;
    const SkillBaseData* GetConfigJsonData_dicSkillBaseData(int id) const;
    const HeroData* GetConfigJsonData_dicHero_HeroData(int id) const;
    const BulletData* GetConfigJsonData_dicBullet_BulletData(int id) const;
    const MonsterCfgData* GetConfigJsonData_dicMonsterData(int id) const;
    const BulletStatuData* GetConfigJsonData_dicBulletStatuData(int id) const;
    const DataTable<HeroData>& GetAllConfigs_dicHero_HeroData() const { return dicHero_HeroData; }
    const DataTable<SkillBaseData>& GetAllConfigs_dicSkillBaseData() const { return dicSkillBaseData; }

    static std::vector<STValueChange> GetValueChange(const StatusData* data);
    static int GetClientEffect(const StatusData* data);
    static bool IsHasValueChange(const StatusData* data, int index);
    static int GetValueChangePercent(const StatusData* data, int index);
    static int GetValueChangeTransform(const StatusData* data, int index);

    void ClearCache();
    void Startup() {}
    void OnApplicationQuit() { ClearCache(); }
};
