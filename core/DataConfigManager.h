#pragma once
// The game-data tables the scripts hand over as JSON, read by id (and level or skin) by units,
// statuses, skills, bullets and effects. Readers get the stored records; they must not change them.
#include <string_view>
#include <vector>

#include "core/DataConfigData.h"
#include "core/DataTable.h"
#include "core/SignleMonoBase.h"
#include "lua/LuaPatch.h"

namespace Saroq {

// A component singleton. Every operation (creation included) begins with its replacement-slot
// test, so the hot-patch script can replace any of them.
class DataConfigManager : public SignleMonoBase<DataConfigManager> {
    ENGINE_COMPONENT(DataConfigManager)

public:
    static constexpr std::string_view kFullTypeName = "Saroq.DataConfigManager";
    DataConfigManager();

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
    // The live tables themselves. A replacement of these two is called for its effect only: a table
    // cannot come back from a script.
    const DataTable<HeroData>& GetAllConfigs_dicHero_HeroData() const;
    const DataTable<SkillBaseData>& GetAllConfigs_dicSkillBaseData() const;

    static std::vector<STValueChange> GetValueChange(const StatusData* data);
    static int GetClientEffect(const StatusData* data);
    static bool IsHasValueChange(const StatusData* data, int index);
    static int GetValueChangePercent(const StatusData* data, int index);
    static int GetValueChangeTransform(const StatusData* data, int index);

    void ClearCache();
    void Startup();
    void OnApplicationQuit();

    enum Op {
        kCtor,
        kAddConfigs,
        kGetStatus,
        kGetSkillLevel,
        kGetHeroSkin,
        kGetSkillBase,
        kGetHero,
        kGetBullet,
        kGetMonster,
        kGetBulletStatu,
        kGetAllHero,
        kGetAllSkillBase,
        kGetValueChange,
        kGetClientEffect,
        kIsHasValueChange,
        kGetValueChangePercent,
        kGetValueChangeTransform,
        kClearCache,
        kStartup,
        kOnApplicationQuit,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.DataConfigManager",
                                          ".ctor",
                                          "AddConfigs",
                                          "GetConfigJsonData_dicStatusListData",
                                          "GetConfigJsonData_dicSkill_SkillLevelData",
                                          "GetConfigJsonData_dicHeroSkinData",
                                          "GetConfigJsonData_dicSkillBaseData",
                                          "GetConfigJsonData_dicHero_HeroData",
                                          "GetConfigJsonData_dicBullet_BulletData",
                                          "GetConfigJsonData_dicMonsterData",
                                          "GetConfigJsonData_dicBulletStatuData",
                                          "GetAllConfigs_dicHero_HeroData",
                                          "GetAllConfigs_dicSkillBaseData",
                                          "GetValueChange",
                                          "GetClientEffect",
                                          "IsHasValueChange",
                                          "GetValueChangePercent",
                                          "GetValueChangeTransform",
                                          "ClearCache",
                                          "Startup",
                                          "OnApplicationQuit"};
};

}  // namespace Saroq
