#pragma once
// The catalogue of message records that no native code builds or reads, as data.
#include <cstdint>
#include <span>
#include <string_view>

struct MsgCatalogueEntry {
    std::string_view className;
    int32_t type;               // the header type its creation sets; 0 for body records
    std::string_view typeName;  // the enumProtocalCommand member, empty for body records
    std::string_view area;
    std::string_view fields;  // declaration order, fixed lengths and creation defaults
};

class MsgCatalogue {
public:
    static std::span<const MsgCatalogueEntry> Entries();
    static const MsgCatalogueEntry* Find(std::string_view className);
};
