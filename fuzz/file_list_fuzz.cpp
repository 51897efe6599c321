// The file-list and version-record readers and the path gate on any bytes: a list that parses
// writes back to text that parses to the same entries, and no accepted path can leave its root.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/ConfinedPath.h"
#include "resources/FileDataInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    Saroq::GameVersion version;
    Saroq::FileListJson::ParseVersion(text, version, &error);

    std::vector<Saroq::FileDataInfoPtr> entries;
    if (Saroq::FileListJson::ParseList(text, entries, &error)) {
        std::string written = Saroq::FileListJson::WriteList(entries);
        std::vector<Saroq::FileDataInfoPtr> again;
        if (!Saroq::FileListJson::ParseList(written, again, &error)) __builtin_trap();
        if (again.size() != entries.size()) __builtin_trap();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (again[i]->path != entries[i]->path || again[i]->size != entries[i]->size) __builtin_trap();
            auto joined = ConfinedPath::Join("/root/", entries[i]->path);
            if (joined && (joined->find("/../") != std::string::npos || joined->find("/./") != std::string::npos ||
                           joined->find('\\') != std::string::npos || joined->find('\0') != std::string::npos))
                __builtin_trap();
        }
    }
    auto joined = ConfinedPath::Join("/root/", text);
    if (joined && joined->compare(0, 6, "/root/") != 0) __builtin_trap();
    return 0;
}
