#pragma once
// Saves one byte array to a file on the scripts' save worker, through its own numbered temporary
// file (".part" + a per-name counter). Nothing here makes the calling thread wait for a save:
// saves run one after the other in the order started (so a new save of the same handle runs after
// the running one), and a handle dropped while saving lets the save finish without it.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "resources/LoadTypes.h"

class FileInfoHandle {
public:
    FileInfoHandle(std::string file, SharedBytes bytes, bool isWww);
    ~FileInfoHandle();
    FileInfoHandle(const FileInfoHandle&) = delete;
    FileInfoHandle& operator=(const FileInfoHandle&) = delete;

    void StartDownload();
    void Dispose();
    static uint32_t GetIndex(const std::string& name);
    // Waits until every save of the process has finished; called when the process quits, so
    // that no save is cut off half-written and no worker outlives the program's statics.
    static void WaitForSaves();

    const std::string& tempSuffix() const { return TEMP_FILE_SUFFIX; }
    // The outcome of the latest save: readable once IsDone is true. SetError is the writer's
    // form for the scripts, safe while a save runs.
    std::string error;
    std::atomic<bool> IsDone{false};
    void SetError(std::string e);

    struct Saves;  // the handle's saves, shared with the worker

private:
    static inline std::map<std::string, uint32_t> dicCache;
    std::string TEMP_FILE_SUFFIX;
    std::string m_File;
    std::string _tempFilePath;
    SharedBytes datas;
    bool bWww;
    std::shared_ptr<Saves> m_saves;
};
