#pragma once
// Attachments: points that follow a bone (table container only).
#include <cstdint>
#include <string>
#include <vector>

#include "model_format/XData.h"

namespace XFILE::Reader {

struct XFATTACHMENTSAVE {
    uint32_t dwDataChunkAddr = 0;
    uint32_t dwAttachBoneID = 0;
    std::string szName = std::string(80, '\0');
    KX3D_Matrix matInit;
};

class CZivuRAttachments {
public:
    std::vector<XFATTACHMENTSAVE> vAttackmentData;

    // Reads the records and answers false in every case, as the container's users expect.
    bool ReadFromXFile(CXDATA& state);
};

}  // namespace XFILE::Reader
