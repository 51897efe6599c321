// The crash reporter's deployment settings: its upload endpoints and application ids. They are
// never built in: a deployment sets them at start-up (empty until then, which a reader takes as
// "no crash reporter configured"). Main thread only.
#pragma once

#include <string>
#include <string_view>

class CrashReporterSettings {
public:
    static const std::string& UploadUrlAndroid();
    static const std::string& UploadUrliOS();
    static const std::string& AppIdAndroid();
    static const std::string& AppIdiOS();

    static void SetUploadUrlAndroid(std::string url);
    static void SetUploadUrliOS(std::string url);
    // An application id is 10 lowercase hexadecimal characters (or empty); anything else is
    // refused and the old value kept.
    static bool SetAppIdAndroid(std::string_view id);
    static bool SetAppIdiOS(std::string_view id);
    static bool IsAppId(std::string_view id);

    static void ResetToDefaults();
};
