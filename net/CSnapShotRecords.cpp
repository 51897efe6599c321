/*
 * Decodes snapshot records whose layout depends on values read earlier: a counted list, a record
 * that may stop after one byte, and a whole message body chosen by type. They read from one shared
 * stream, so the order of the reads is the wire layout.
 */
#include "net/CSnapShotRecords.h"

void CSnapShotBufferData::ReadFromByteStreamBuff(ByteStreamBuff& b) {
    const uint16_t count = b.Read_uShort();
    for (uint16_t i = 0; i < count; ++i) {
        const uint32_t key = b.Read_uInt();
        CSnapShotSingleBuf entry;
        // Read before the key is tested, because the bytes of a dropped entry must still be
        // consumed to reach the next key.
        entry.ReadFromByteStreamBuff(b);
        if (key != 0) m_mapBuffer[key] = entry;
    }
}

void CSnapShotPlayerSkillData::ReadFromByteStreamBuff(ByteStreamBuff& b) {
    m_uiDoSkillStep = b.Read_Byte();
    if (m_uiDoSkillStep != 3 && m_uiDoSkillStep != 5) return;
    m_uiSkillType = b.Read_Byte();
    m_uiSkillID = b.Read_uShort();
    m_uiSkillLevel = b.Read_Byte();
    m_uiDoSkillLeftTime = b.Read_uInt();
    m_uTargetPointX = b.Read_uShort();
    m_uTargetPointY = b.Read_uShort();
}

bool SightSnapshot::ReadFromByteStreamBuff(int32_t type, ByteStreamBuff& b) {
    switch (type) {
        case 1050:  // MSG_NPC_ENTERMYSIGHT
            base.ReadFromByteStreamBuff(b);
            // Tests the bits just read: m_uType 20 (16 + 4) takes the monster branch. The has
            // flags are set here but not cleared, so a reused object keeps earlier ones.
            if (base.CheckType(eCharType_Monster)) {
                hasMonster = true;
                monster.ReadFromByteStreamBuff(b);
                buffers.ReadFromByteStreamBuff(b);
            } else if (base.CheckType(eCharType_Bullet)) {
                hasBullet = true;
                bullet.ReadFromByteStreamBuff(b);
            }
            return true;
        case 1051:  // MSG_BULLET_CHANGEINFO
            base.ReadFromByteStreamBuff(b);
            hasBullet = true;
            bullet.ReadFromByteStreamBuff(b);
            return true;
        case 1052:  // MSG_PLAYER_ENTERMYSIGHT
            base.ReadFromByteStreamBuff(b);
            hasPlayer = true;
            player.ReadFromByteStreamBuff(b);
            equip.ReadFromByteStreamBuff(b);
            buffers.ReadFromByteStreamBuff(b);
            skill.ReadFromByteStreamBuff(b);
            return true;
        default:
            return false;
    }
}
