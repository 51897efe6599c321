/*
 * Keeps four process-wide strings in one function-local static; getters return references into it
 * and setters overwrite it in place, so a reference taken earlier shows later changes.
 */
#include "sdk/CrashReporterSettings.h"

namespace {
struct Values {
    std::string urlAndroid, urliOS, idAndroid, idiOS;
};
Values& V() {
    static Values v;
    return v;
}
}  // namespace

const std::string& CrashReporterSettings::UploadUrlAndroid() {
    return V().urlAndroid;
}
const std::string& CrashReporterSettings::UploadUrliOS() {
    return V().urliOS;
}
const std::string& CrashReporterSettings::AppIdAndroid() {
    return V().idAndroid;
}
const std::string& CrashReporterSettings::AppIdiOS() {
    return V().idiOS;
}
void CrashReporterSettings::SetUploadUrlAndroid(std::string url) {
    V().urlAndroid = std::move(url);
}
void CrashReporterSettings::SetUploadUrliOS(std::string url) {
    V().urliOS = std::move(url);
}

// Empty passes, so a setter can clear an id. Only lowercase letters count: 0123abcdef passes,
// 0123ABCDEF is refused at the A.
bool CrashReporterSettings::IsAppId(std::string_view id) {
    if (id.empty()) return true;
    if (id.size() != 10) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool CrashReporterSettings::SetAppIdAndroid(std::string_view id) {
    if (!IsAppId(id)) return false;
    V().idAndroid = id;
    return true;
}

bool CrashReporterSettings::SetAppIdiOS(std::string_view id) {
    if (!IsAppId(id)) return false;
    V().idiOS = id;
    return true;
}

void CrashReporterSettings::ResetToDefaults() {
    // Assigning over the object keeps references returned earlier valid; they now read as empty
    // strings.
    V() = Values{};
}
