// A recycled unit record starts its next use exactly as a fresh record does, for every pooled unit
// kind: the record is used the way a battle uses it, given back and taken again, then compared
// field by field with a record made new.
#include <gtest/gtest.h>

#include <type_traits>

#include "tests/units/ClientCharacterFixture.h"
#include "units/ClientBullet.h"
#include "units/ClientMonster.h"
#include "units/ClientPet.h"
#include "units/ClientPlayer.h"
#include "units/ClientTower.h"

namespace {

class UnitReuse : public ClientCharacterFixture {
protected:
    // What one use leaves behind: positions, carried units, rotation, callbacks, marks, flags.
    static void Use(ClientCharacter* u) {
        u->SetID(77);
        u->SetName("used");
        u->SetPlayerSide(2);
        u->SetPosition(3, 4, true);
        u->PushTargetPosition(5, 6);
        u->AddCollideCollectTarID(9);
        u->BeginLimitedRotation(1, 0, 90);
        u->SetIsMoveDirControlModelDir(true);
        u->m_bUpdateRunSpeed = true;  // as a script sets it
        u->SetAttribute(CharAttr_HP, 50);
        u->EnablePlayerProperty(PROPERTY_SELECTED);
        u->SetMoveEndCallBack([] {});
        u->SetReliveCallback([] {});
        u->UpdateHp(5, 10);
        u->SetDead(true);
        u->SetScale(2);
        u->CharacterSetDecorationShow(uint16_t(3));
        u->SetFollowCharacterID(12);
    }
    template <class K>
    static void UseKind(K* u) {
        if constexpr (std::is_base_of_v<ClientFighter, K>) {
            u->SetHpHpMax(1, 2);
            u->SetMpMpMax(3, 4);
            u->_relive = true;
        }
        if constexpr (std::is_base_of_v<ClientMonster, K>) u->InitTimes(1, 2);
        if constexpr (std::is_same_v<ClientPet, K>) {
            u->bIsSoul = true;
            u->nTemplateID = 3;
        }
        if constexpr (std::is_same_v<ClientBullet, K>) u->bInit = true;
    }

    // The per-use fields, without the root object and the animation-request owner id (each use
    // takes its own).
    static ClientCharacterUseState Fields(const ClientCharacter& u) {
        ClientCharacterUseState s = u;
        s.gameobject = nullptr;
        EXPECT_NE(s.m_nVornManagerID, 0u);
        s.m_nVornManagerID = 0;
        return s;
    }

    template <class K>
    void CheckKind() {
        SCOPED_TRACE(typeid(K).name());
        K* first = K::Get();
        Use(first);
        UseKind(first);
        first->Release();
        K* recycled = K::Get();
        ASSERT_EQ(recycled, first);
        K* fresh = K::Get();
        ASSERT_NE(fresh, first);
        EXPECT_EQ(ClassObjPool<K>::instance->m_CreateCount, 2u);

        // What the scripts and the frame step see first.
        EXPECT_FALSE(recycled->IsHasCollectTarID(0)) << "carried units of the last use";
        EXPECT_EQ(recycled->m_fRotationSpeed, 0.0f);
        EXPECT_FALSE(recycled->m_bNeedLimitedRotation);
        EXPECT_FALSE(recycled->m_bUpdateRunSpeed);
        EXPECT_FALSE(recycled->GetIsMoveDirControlModelDir());
        EXPECT_TRUE(recycled->changePlayerType.empty());
        EXPECT_FALSE(recycled->m_reliveCallBack);
        // Then every field.
        EXPECT_TRUE(Fields(*recycled) == Fields(*fresh));
        if constexpr (std::is_base_of_v<ClientFighter, K>) {
            EXPECT_FALSE(recycled->_relive);
            EXPECT_TRUE(static_cast<ClientFighterUseState&>(*recycled) ==
                        static_cast<ClientFighterUseState&>(*fresh));
        }
        if constexpr (std::is_base_of_v<ClientPlayer, K>)
            EXPECT_TRUE(static_cast<ClientPlayerUseState&>(*recycled) ==
                        static_cast<ClientPlayerUseState&>(*fresh));
        if constexpr (std::is_base_of_v<ClientMonster, K>)
            EXPECT_TRUE(static_cast<ClientMonsterUseState&>(*recycled) ==
                        static_cast<ClientMonsterUseState&>(*fresh));
        if constexpr (std::is_same_v<ClientPet, K>)
            EXPECT_TRUE(static_cast<ClientPetUseState&>(*recycled) ==
                        static_cast<ClientPetUseState&>(*fresh));
        if constexpr (std::is_same_v<ClientBullet, K>)
            EXPECT_TRUE(static_cast<ClientBulletUseState&>(*recycled) ==
                        static_cast<ClientBulletUseState&>(*fresh));
        recycled->Release();
        fresh->Release();
    }
};

TEST_F(UnitReuse, ARecycledRecordEqualsAFreshOneForEveryKind) {
    CheckKind<ClientCharacter>();
    CheckKind<ClientPlayer>();
    CheckKind<ClientMonster>();
    CheckKind<ClientTower>();
    CheckKind<ClientPet>();
    CheckKind<ClientBullet>();
}

}  // namespace
