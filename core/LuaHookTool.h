#pragma once
// The scripts' log writer. Nothing creates it and its operations do nothing.
#include <string_view>

class LuaHookTool {
public:
    void WriteLogToFile(std::string_view data) {}
    void CloseLogToFile() {}
};
