#pragma once
// Listens to the engine log: every error, assert and exception logged on the main thread is
// reported to the platform layer as a crash with its stack trace and the current role, and is
// copied into a per-run log file while the file-log switch is on (off unless a developer build
// turns it on).
#include <string>

#include "core/Singleton.h"
#include "engine/EngineLog.h"

class LoggerHelper : public Singleton<LoggerHelper> {
public:
    bool bInit = false;
    std::string builder;         // captured lines of the current file-log period
    bool bOpenWriteLog = false;  // the file-log switch
    std::string cachebuilder;    // text of the crash report being built
    std::string lastFilePath;    // file name of the last saved log file, without folder

    void Init() override;
    void OpenWriteLog(bool value) { bOpenWriteLog = value; }
    // Writes the captured lines to "log_" + local time yyyy_MM_dd_HH_mm_ss + ".txt" in the log
    // folder, when the switch is on.
    void SaveLogFile();
    void Dispose() override;
    void OnApplicationQuit() override;

    void LogHandler(const std::string& condition, const std::string& stackTrace, LogType type);

    // The log file name for a given local time (exposed for tests).
    static std::string LogFileName(const struct tm& local);

private:
    void WriteContent(const std::string& text);
    static inline int s_listener = 0;
};
