#include "platform/PlatformManager.h"

#include "core/JsonCodec.h"
#include "core/Tool.h"

std::string PlatformManager::EventJson() {
    Json::Writer w;
    w.StartObject();
    for (const auto& [k, v] : crashDic) {
        w.Key(k);
        w.String(v);
    }
    w.EndObject();
    return w.Take();
}

void PlatformManager::ReportGameCrash(const std::string& crashinfo, const std::string& role_id,
                                      const std::string& role_name) {
    crashDic.clear();
    // Whole seconds since 1970 from the live clock, exactly (no float rounding).
    crashDic.emplace_back("eventtime", std::to_string(Tool::GetMillisTime() / 1000));
    crashDic.emplace_back("carshreason", crashinfo);
    crashDic.emplace_back("role_id", role_id);
    crashDic.emplace_back("role_name", role_name);
    ReportCustomEvent("app_crash", EventJson());
}

void PlatformManager::ReportCustomEvent(const std::string& eventName, const std::string& json) {
    s_sent.push_back(ReportedEvent{eventName, json});
    while (s_sent.size() > kKeptEvents) s_sent.pop_front();
}

void PlatformManager::Init() {
    crashDic.clear();
    crashDic.emplace_back("eventtime", std::to_string(Tool::GetMillisTime() / 1000));
    ReportCustomEvent("app_start", EventJson());
}

void PlatformManager::ReportExitGame() {
    crashDic.clear();
    crashDic.emplace_back("eventtime", std::to_string(Tool::GetMillisTime() / 1000));
    ReportCustomEvent("app_end", EventJson());
}
