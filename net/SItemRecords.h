#pragma once
// Item, artifact and equipment-look records nested in the equipment notices and in the player
// snapshot.
#include <array>
#include <cstdint>
#include <optional>

#include "net/RecordWire.h"

// 23 bytes.
class SItemData {
public:
    SItemData() = default;
    explicit SItemData(uint8_t /*type*/) {}  // the type is not stored
    uint8_t nType = 0;
    uint16_t uIndex = 0;
    uint16_t uItemID = 0;
    uint16_t uItemCount = 0;
    uint64_t uOnlyInt = 0;  // unique item id
    std::array<float, 2> fExtraData{};
    GC_WIRE(nType, uIndex, uItemID, uItemCount, uOnlyInt, fExtraData)
};

// 8 bytes.
class ArtifactSlot {
public:
    uint8_t attribute_type = 0;
    uint32_t attribute_value = 0;
    uint16_t skill_id = 0;
    uint8_t lock_skill = 0;
    GC_WIRE(attribute_type, attribute_value, skill_id, lock_skill)

    void Reset() { attribute_type = 0, attribute_value = 0, skill_id = 0, lock_skill = 0; }
    bool Valid() const { return attribute_type != 0 || skill_id != 0; }
    bool ValidValue() const { return attribute_type != 0; }
};

// 28 bytes.
class SArtifactItemInfo {
public:
    uint32_t fight_score = 0;
    std::array<ArtifactSlot, 3> slots;
    GC_WIRE(fight_score, slots)
};

enum SocketStatus : uint8_t { SOCKET_INVALID = 0, SOCKET_EMPTY = 1, SOCKET_INSET = 2 };

// 11 bytes.
class sEquipSocket {
public:
    uint8_t uStatus = 0;
    uint16_t uGem = 0;  // gem id
    uint8_t uAttrType = 0;
    uint16_t uAttrValue = 0;
    bool bFlare = false;
    uint32_t uGemExpireTime = 0;
    GC_WIRE(uStatus, uGem, uAttrType, uAttrValue, bFlare, uGemExpireTime)
};

// 5 bytes.
class sEquipAttr {
public:
    uint8_t uAttrType = 0;
    uint16_t uAttrValue = 0;
    uint16_t uAttrID = 0;
    GC_WIRE(uAttrType, uAttrValue, uAttrID)
};

// Not on the wire.
class sEquipAlchemy {
public:
    uint8_t uType = 0;
    uint32_t uTimes = 0;
};

enum ElementType : uint8_t {
    ELEMENT_INVALID = 0,
    ELEMENT_FIRE = 1,
    ELEMENT_ICE = 2,
    ELEMENT_THUNDER = 3,
    ELEMENT_MAX = 32
};
constexpr int ELEMENT_RANK_MAX = 5;

// Not on the wire.
class sEquipElement {
public:
    uint8_t uType = 0;
    uint8_t uRank = 0;
};

enum eDynamicAttrValue {
    EDYNAMICATTRVALUE_HPMAX = 0,
    EDYNAMICATTRVALUE_MPMAX = 1,
    EDYNAMICATTRVALUE_MATT = 2,
    EDYNAMICATTRVALUE_PATT = 3,
    EDYNAMICATTRVALUE_LIFE = 4,
    EDYNAMICATTRVALUE_RECOVERHP = 5,
    EDYNAMICATTRVALUE_RECOVERMP = 6,
    EDYNAMICATTRVALUE_PARAMETER = 7,
    EDYNAMICATTRVALUE_PDEF = 8,
    EDYNAMICATTRVALUE_MDEF = 9,
    EDYNAMICATTRVALUE_COUNT = 10,
};

// Only the levels, the sockets and the random attributes travel (66 bytes).
class SEquipData {
public:
    std::array<sEquipSocket, 3> stSocket;
    uint8_t uRaiseLv = 0;
    uint8_t uAttrRaiseLv = 0;
    uint8_t uSkillRaiseLv = 0;
    uint32_t uFightScore = 0;
    std::array<ArtifactSlot, 3> slots;
    std::array<sEquipAttr, 6> stRandAttr;
    sEquipSocket stEnchant;
    sEquipElement stElement;
    uint16_t uEquipHP = 0;
    uint8_t uBoostLvl = 0;
    uint8_t uBoostHighLvl = 0;
    bool bPerfect = false;
    uint8_t uGrowLvl = 0;
    uint32_t uGrowExp = 0;
    std::array<float, 16> fDynamicAttrValue{};
    std::array<sEquipAlchemy, 2> stAlchemy;
    bool bDeleteWhenUnequip = false;
    GC_WIRE(uRaiseLv, uAttrRaiseLv, uSkillRaiseLv, stSocket, stRandAttr)
};

class STSangreal {
public:
    enum : uint8_t { eNormalSangreal = 0, eGoldSangreal = 1 };
    uint8_t m_ucLevel = 0;
    uint8_t m_ucType = 0;
    float m_fAddons = 0.0f;
    uint32_t m_SangrealExp = 0;
    uint32_t m_uiCurrentCap = 0;
    uint32_t m_uiCapacitance = 0;
};

class SFlyFlag {
public:
    uint32_t nMapID = 0;
    float ustX = 0.0f;
    float ustY = 0.0f;
    uint8_t uUseCount = 0;
};

class STPool {
public:
    uint32_t uiCapacitance = 0;
};

class STool {
public:
    uint16_t m_uiNum = 0;
};

class SAppraisal {
public:
    uint32_t m_unPlayerID = 0;
    std::optional<Bytes> m_szPlayerName = Bytes(15, 0);
    void SetPlayerID(uint32_t id) { m_unPlayerID = id; }
};

// The item's detail records; only stEquipData is ever read from the wire.
class UData {
public:
    STSangreal stSangreal;
    SEquipData stEquipData;
    SFlyFlag stFlyFlag;
    STPool stPool;
    STool sTool;
    SAppraisal stAppraisal;
};

// 2 bytes.
class SPackInfo {
public:
    uint8_t cType = 0;   // bag
    uint8_t cIndex = 0;  // slot in the bag
    GC_WIRE(cType, cIndex)
};

enum EStatus : uint8_t {
    eStateIsLocked = 1,
    eStateIsSoulBounded = 2,
    eCanNotdeal = 4,
    eStateIsBlessed = 8,
    eStateIsActivated = 16,
};

// 19 bytes.
class SBaseInfo {
public:
    uint32_t ustItemID = 0;
    uint16_t cItemCount = 0;
    uint64_t nOnlyInt = 0;  // unique item id
    uint32_t nUseTime = 0;
    uint8_t cStatus = 0;  // EStatus bits
    GC_WIRE(ustItemID, cItemCount, nOnlyInt, nUseTime, cStatus)
};

class SCharItemBase {
public:
    virtual ~SCharItemBase() = default;
    SPackInfo stPackInfo;
    SBaseInfo stBaseInfo;
    GC_WIRE_VIRTUAL(stPackInfo, stBaseInfo)
};

// Full form: 87 bytes.
class SCharItemData : public SCharItemBase {
public:
    UData uData;
    GC_WIRE_OVERRIDE(Base<SCharItemBase>(*this), uData.stEquipData)
};

enum EBagType : uint8_t {
    eBagTypePack = 0,
    eBagTypeMaterial = 1,
    eBagTypeStorage = 2,
    eBagTypeTaskPack = 3,
    eBagTypeTimeBag1 = 4,
    eBagTypeTimeBag2 = 5,
    eBagTypeMax = 6,
    eBagTypeEquip = 7,
};

class SCharItem : public SCharItemData {
public:
    EBagType m_ItemOrginType = eBagTypeMax;
    // The 5-byte only-visual form (item id, boost level); it reads, despite its name.
    void SerializeVisual(ByteStreamBuff& b) {
        stBaseInfo.ustItemID = b.Read_uInt();
        uData.stEquipData.uBoostLvl = b.Read_Byte();
    }
    static constexpr int32_t kVisualSize = 5;
};

// The equipment look of a player: (slot index, item) pairs up to an index of 22 or more.
class SCharVisual {
public:
    static constexpr int32_t kSlots = 22;
    std::array<std::optional<SCharItem>, kSlots> equip;
    uint8_t uShowFlag = 0;

    // The only-visual flag comes from the data; the arguments are kept for the callers' forms.
    void ReadFromByteStreamBuff(ByteStreamBuff& b, bool onlyVisual);
    void ReadFromByteStreamBuff(ByteStreamBuff& b, bool onlyVisual, uint8_t equipSet) {
        ReadFromByteStreamBuff(b, onlyVisual);
    }
    void ReadFromByteStreamBuff(ByteStreamBuff& b) { ReadFromByteStreamBuff(b, false); }
    // Writes the look back (tests and fixtures): flag, the items held in slot order, end mark 22.
    void WriteToByteStreamBuff(ByteStreamBuff& b, bool onlyVisual = false);
};

// No reader and no user.
class SCharInWorld {
public:
    uint32_t dwMapID = 0;
    int8_t stX = 0;
    int8_t stY = 0;
    uint8_t byDir = 0;
};
