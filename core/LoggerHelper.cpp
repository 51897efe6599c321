/*
 * Passes engine log events through a free function to the live instance, which reports errors as
 * crashes and, while its switch is on, gathers them in memory. Init has to run before anything is
 * gathered or saved. A save writes the whole buffer to a file named after the moment of saving,
 * not the start of the run.
 */
#include "core/LoggerHelper.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "core/Logger.h"
#include "engine/FileWrite.h"
#include "net/CharacterManager.h"
#include "platform/PlatformManager.h"
#include "resources/Config.h"

namespace {

// The hook outlives the instance (it stays for the last messages of the run): it forwards to the
// current instance, and without one still reports the crash.
void OnEngineLog(const std::string& text, const std::string& stack, LogType type) {
    if (LoggerHelper::HasInstance()) {
        LoggerHelper::GetInstance()->LogHandler(text, stack, type);
        return;
    }
    if (type != LogType::Error && type != LogType::Assert && type != LogType::Exception) return;
    PlatformManager::ReportGameCrash(text + "\n" + stack + "\n",
                                     std::to_string(CharacterManager::GetRoleID()),
                                     CharacterManager::GetRoleName());
}

std::string LogPathNow() {
    std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // No separator is added, so the slash before the name has to come from the configured path.
    return Saroq::Config::GetLocalLogPath() + LoggerHelper::LogFileName(local);
}

}  // namespace

std::string LoggerHelper::LogFileName(const struct tm& t) {
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124, 0, 5 at 09:07:03 gives
    // log_2024_01_05_09_07_03.txt.
    std::snprintf(buf, sizeof buf, "log_%04d_%02d_%02d_%02d_%02d_%02d.txt", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

void LoggerHelper::Init() {
    EngineLog::setEnabled(true);
    // The id is static and survives the instance, so a later Init replaces the earlier
    // registration; otherwise each message would be handled twice.
    if (s_listener) EngineLog::removeListener(s_listener);
    s_listener = EngineLog::addListener(&OnEngineLog);
    const std::string path = LogPathNow();
    const size_t slash = path.rfind('/');
    // SaveLogFile does not create the folder, so it is made here. A failure is logged and Init
    // still completes.
    if (slash != std::string::npos) {
        std::error_code ec;
        std::filesystem::create_directories(path.substr(0, slash), ec);
        if (ec)
            Logger::LogError("LoggerHelper: cannot create the log folder {0}: {1}", path.substr(0, slash),
                             ec.message());
    }
    builder.clear();
    bInit = true;
}

void LoggerHelper::WriteContent(const std::string& text) {
    if (!bInit || !bOpenWriteLog) return;
    try {
        builder += text;
        builder += '\n';
    } catch (...) {  // a capture that cannot grow is dropped, never fatal
    }
}

void LoggerHelper::LogHandler(const std::string& condition, const std::string& stackTrace, LogType type) {
    if (type != LogType::Error && type != LogType::Assert && type != LogType::Exception) return;
    WriteContent(condition);
    WriteContent(stackTrace);
    cachebuilder = condition + "\n" + stackTrace + "\n";
    PlatformManager::ReportGameCrash(cachebuilder, std::to_string(CharacterManager::GetRoleID()),
                                     CharacterManager::GetRoleName());
}

void LoggerHelper::SaveLogFile() {
    if (!bInit) return;
    const std::string path = LogPathNow();
    if (!bOpenWriteLog) return;
    const std::string name = path.substr(path.rfind('/') + 1);
    // Written beside the target first, then moved over it, so a failed write leaves no torn file.
    const std::string error =
        FileWrite::ReplaceFile(path, builder.data(), builder.size(), path + ".part", /*makeFolder=*/false);
    if (!error.empty()) {
        // Returning before the clear keeps the gathered lines, so a later save can write them
        // again with newer ones.
        Logger::LogError("SafeWriteAllText failed! path = {0} with err = {1}", "save log", error);
        return;
    }
    builder.clear();
    lastFilePath = name;
}

void LoggerHelper::Dispose() {
    // Saving comes before the base teardown because the gathered lines live in this instance.
    SaveLogFile();
    Singleton::Dispose();
}

void LoggerHelper::OnApplicationQuit() {
    Singleton::OnApplicationQuit();
    Destory();
}
