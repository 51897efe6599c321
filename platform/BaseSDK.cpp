/*
 * Drives the first login steps: the init flag is refreshed through GetInitState before it is
 * believed, and a successful login reply fills the cached texts by entry name.
 */
#include "platform/BaseSDK.h"

bool BaseSDK::IsInitOK() {
    if (m_isInit) return true;
    GetInitState();
    return m_isInit;
}

void BaseSDK::Login(const std::string& arr) {
    if (m_isInit) return;
    GetInitState();
    if (!m_isInit) Init(strInitParameter);
}

void BaseSDK::LoginBack(const SDKMsgData& msgs) {
    if (msgs.nResult != 0) {
        // The cached texts of an earlier login stay.
        m_isLoginOK = false;
        return;
    }
    m_isLoginOK = true;
    if (!msgs.datas) return;
    for (const auto& d : *msgs.datas) {
        if (d.name == "Token") {
            strToken = d.info;
        } else if (d.name == "ThirdType") {
            strChannel = d.info;
        } else if (d.name == "DeviceID") {
            strDeviceID = d.info;
        }
    }
}
