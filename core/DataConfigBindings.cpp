/*
 * Turns each game-data record into a script class straight from its JsonFields list, so the script
 * fields carry the names in that list. BindRecord walks the list and BindField picks, by the
 * member's type, how the field is exposed. Nested records are reached by pointer, which means a
 * script edits the stored record and not a copy. The manager's lookups are bound after the records
 * and hand out pointers to them.
 */
#include "core/DataConfigBindings.h"

#include <memory>

#include "core/DataConfigManager.h"
#include "lua/LuaClass.h"

namespace {

// Elem is void for other types so that the vector test in BindField still compiles for them; &&
// does not stop its right side from being instantiated.
template <class T>
struct VectorOf : std::false_type {
    using Elem = void;
};
template <class E>
struct VectorOf<std::vector<E>> : std::true_type {
    using Elem = E;
};
template <class T>
struct OptionalOf : std::false_type {};
template <class E>
struct OptionalOf<std::optional<E>> : std::true_type {
    using Elem = E;
};

// One JSON field as a script field: values directly, nested records as the stored record itself.
template <class T, auto M>
void BindField(LuaClass<T>& cls, const Json::Field<M>& f) {
    using MT = typename Json::detail::MemberTraits<decltype(M)>::Type;
    if constexpr (Json::Record<MT>) {
        // The pointer leads into self and is valid only while self lives.
        cls.Property(f.name, [](T& self) { return &(self.*M); });
    } else if constexpr (OptionalOf<MT>::value) {
        using E = typename OptionalOf<MT>::Elem;
        // An empty optional reads as a null pointer, which keeps a missing value apart from one
        // filled with zeros.
        cls.Property(f.name, [](T& self) -> E* { return (self.*M) ? &*(self.*M) : nullptr; });
    } else if constexpr (VectorOf<MT>::value && Json::Record<typename VectorOf<MT>::Elem>) {
        using E = typename VectorOf<MT>::Elem;
        cls.Property(f.name, [](T& self) {
            // Built afresh on each read. Changing an element reaches the record, but adding to
            // this list or removing from it does not. Once the stored vector has grown, the list
            // has to be read again, as its elements may have moved.
            std::vector<E*> out;
            for (E& e : self.*M) out.push_back(&e);
            return out;
        });
    } else {
        cls.Field(f.name, M);
    }
}

template <class T>
void BindRecord(LuaEnv& env, const char* name) {
    LuaClass<T> cls(env, name);
    cls.Static("New", [] { return std::make_unique<T>(); });
    // The fold binds the fields in list order. Members left out of the list, such as
    // StatusData::actionsInfo, are not bound.
    std::apply([&](const auto&... f) { (BindField(cls, f), ...); }, T::JsonFields());
}

template <class Rec>
Rec* Mutable(const Rec* r) {
    // The lookups are cast because the bound getters take a non-const T&. Null passes through
    // unchanged, and the pointer still leads to the same record.
    return const_cast<Rec*>(r);
}

}  // namespace

namespace DataConfigBindings {

void Bind(LuaEnv& env) {
    // Nested types such as BaseABInt are bound too, since their parents hand out pointers to them.
    BindRecord<BaseABInt>(env, "BaseABInt");
    BindRecord<SkillExchangeData>(env, "SkillExchangeData");
    BindRecord<ScaleDataBase>(env, "ScaleDataBase");
    BindRecord<ModelScalesData>(env, "ModelScalesData");
    BindRecord<STValueChange>(env, "STValueChange");
    BindRecord<StatusData>(env, "StatusData");
    BindRecord<SkillLevelData>(env, "SkillLevelData");
    BindRecord<SkillBaseData>(env, "SkillBaseData");
    BindRecord<HeroData>(env, "HeroData");
    BindRecord<HeroSkinInfoData>(env, "HeroSkinInfoData");
    BindRecord<MonsterCfgData>(env, "MonsterCfgData");
    BindRecord<BulletData>(env, "BulletData");
    BindRecord<BulletStatuData>(env, "BulletStatuData");

    using M = Saroq::DataConfigManager;
    LuaClass<M>(env, "Saroq.DataConfigManager")
        .Static("Instance", [] { return M::Instance(); })
        .Method("AddConfigs", [](M& m, const std::string& name,
                                 const std::string& content) { m.AddConfigs(name, content); })
        .Method("GetConfigJsonData_dicStatusListData",
                [](M& m, int id, int lv) { return Mutable(m.GetConfigJsonData_dicStatusListData(id, lv)); })
        .Method(
            "GetConfigJsonData_dicSkill_SkillLevelData",
            [](M& m, int id, int lv) { return Mutable(m.GetConfigJsonData_dicSkill_SkillLevelData(id, lv)); })
        .Method("GetConfigJsonData_dicHeroSkinData",
                [](M& m, int id, int skin) { return Mutable(m.GetConfigJsonData_dicHeroSkinData(id, skin)); })
        .Method("GetConfigJsonData_dicSkillBaseData",
                [](M& m, int id) { return Mutable(m.GetConfigJsonData_dicSkillBaseData(id)); })
        .Method("GetConfigJsonData_dicHero_HeroData",
                [](M& m, int id) { return Mutable(m.GetConfigJsonData_dicHero_HeroData(id)); })
        .Method("GetConfigJsonData_dicBullet_BulletData",
                [](M& m, int id) { return Mutable(m.GetConfigJsonData_dicBullet_BulletData(id)); })
        .Method("GetConfigJsonData_dicMonsterData",
                [](M& m, int id) { return Mutable(m.GetConfigJsonData_dicMonsterData(id)); })
        .Method("GetConfigJsonData_dicBulletStatuData",
                [](M& m, int id) { return Mutable(m.GetConfigJsonData_dicBulletStatuData(id)); })
        .Static("GetClientEffect", [](StatusData* d) { return M::GetClientEffect(d); })
        .Static("IsHasValueChange", [](StatusData* d, int i) { return M::IsHasValueChange(d, i); })
        .Static("GetValueChangePercent", [](StatusData* d, int i) { return M::GetValueChangePercent(d, i); })
        .Static("GetValueChangeTransform",
                [](StatusData* d, int i) { return M::GetValueChangeTransform(d, i); })
        .Method("ClearCache", &M::ClearCache);
}

}  // namespace DataConfigBindings
