#pragma once
// The gate routing trailer: a send range and one of several targets at the same place. Nothing
// reads or writes it.
#include <array>
#include <cstdint>

class GateMsgAdditionalData {
public:
    static constexpr int Size = 82;  // 1 byte of range plus the largest member (1 + 20 x 4)

    struct SSingle {
        uint32_t uSendTarget;
    };
    struct SView {
        uint32_t uMapID;
        uint16_t uAreaID;
    };
    struct SState {
        uint32_t uMapId;
    };
    struct SGuild {
        uint32_t uGuildID;
    };
    struct SNation {
        uint32_t uNationID;
    };
    struct SList {
        static constexpr int MaxListNum = 20;
        uint8_t num;
        std::array<uint32_t, MaxListNum> uTarList;
    };
    struct SWorld {
        uint32_t uWorldGUID;
    };

    int8_t cSendRange = 0;
    union Data {
        SSingle single;
        SView view;
        SState stage;
        SGuild guild;
        SNation uNation;
        SList tarList;
        SWorld uWorld;
    } data{};
};
