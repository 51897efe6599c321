#include "net/SItemRecords.h"

#include "net/ReadSteamBuff.h"

void SCharVisual::ReadFromByteStreamBuff(ByteStreamBuff& b, bool /*onlyVisual*/) {
    uShowFlag = b.Read_Byte();
    const bool visual = b.Read_Bool();
    // The list ends at an index of 22 or more, and also where no further index can be read
    // (a zero index read from nothing would otherwise repeat for ever).
    while (RecordWire::BytesLeft(b) >= 2) {
        const uint16_t index = b.Read_uShort();
        if (index >= kSlots) break;
        auto& item = equip[index].emplace();
        if (visual)
            item.SerializeVisual(b);
        else
            item.ReadFromByteStreamBuff(b);
    }
}

void SCharVisual::WriteToByteStreamBuff(ByteStreamBuff& b, bool onlyVisual) {
    b.AddUInt8(uShowFlag);
    b.AddBool(onlyVisual ? 1 : 0);
    for (uint16_t i = 0; i < kSlots; ++i) {
        if (!equip[i]) continue;
        b.AddUInt16(i);
        if (onlyVisual) {
            b.AddUInt32(equip[i]->stBaseInfo.ustItemID);
            b.AddUInt8(equip[i]->uData.stEquipData.uBoostLvl);
        } else {
            equip[i]->WriteToByteStreamBuff(b);
        }
    }
    b.AddUInt16(kSlots);
}
