#include "core/DataConfigData.h"

#include "lua/LuaObject.h"

// A filled creation slot runs with the new record once its fields hold their creation values.
#define DATA_RECORD_CTOR(T)                    \
    T::T() {                                   \
        if (s_patch.IsPatched(0)) [[unlikely]] \
            s_patch.Call(0, this);             \
    }

DATA_RECORD_CTOR(BaseABInt)
DATA_RECORD_CTOR(SkillExchangeData)
DATA_RECORD_CTOR(ScaleDataBase)
DATA_RECORD_CTOR(ModelScalesData)
DATA_RECORD_CTOR(STValueChange)
DATA_RECORD_CTOR(StatusData)
DATA_RECORD_CTOR(SkillLevelData)
DATA_RECORD_CTOR(SkillBaseData)
DATA_RECORD_CTOR(HeroData)
DATA_RECORD_CTOR(HeroSkinInfoData)
DATA_RECORD_CTOR(MonsterCfgData)
DATA_RECORD_CTOR(BulletData)
DATA_RECORD_CTOR(BulletStatuData)
