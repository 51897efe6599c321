#pragma once
// Holder of one shared text builder; a user clears, fills and reads it in one call.
#include <memory>
#include <string>

class GlobalData {
public:
    std::string StringBuilder;

    static GlobalData* Instance() {
        if (!s_instance) s_instance = std::make_unique<GlobalData>();
        return s_instance.get();
    }
    static void SetInstance(std::unique_ptr<GlobalData> value) { s_instance = std::move(value); }

private:
    static inline std::unique_ptr<GlobalData> s_instance;
};
