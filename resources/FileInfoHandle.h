#pragma once
// Saves one byte array to a file on a worker, through its own numbered temporary file
// (".part" + a per-name counter), for the scripts.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

#include "resources/LoadTypes.h"

class FileInfoHandle {
public:
    FileInfoHandle(std::string file, ByteArray bytes, bool isWww);
    ~FileInfoHandle();
    FileInfoHandle(const FileInfoHandle&) = delete;
    FileInfoHandle& operator=(const FileInfoHandle&) = delete;

    void StartDownload();
    void Dispose();
    static uint32_t GetIndex(const std::string& name);

    const std::string& tempSuffix() const { return TEMP_FILE_SUFFIX; }
    // Readable once IsDone is true.
    std::string error;
    std::atomic<bool> IsDone{false};

private:
    static inline std::map<std::string, uint32_t> dicCache;
    std::string TEMP_FILE_SUFFIX;
    std::string m_File;
    std::string _tempFilePath;
    ByteArray datas;
    bool bWww;
    std::thread m_worker;
};
