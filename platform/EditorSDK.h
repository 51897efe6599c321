#pragma once
// A local variant for development runs without a platform: it starts initialised and logged in,
// pays through the gate's chat command, and answers logout, exit and update itself. Nothing in
// the program creates it (a device build always runs the Android variant).
#include "platform/BaseSDK.h"

class EditorSDK : public BaseSDK {
public:
    EditorSDK();
    void Init(const std::string& arr) override { strInitParameter = arr; }
    void Login(const std::string& arr) override { BaseSDK::Login(arr); }
    // Sends the gate MSG_CHAT_CMD with one 64-byte text: "/recharge {price x 100} {productid}:1".
    void Pay(int32_t accountid, int32_t currecy, int32_t worldguid, int32_t productid, int32_t price,
             const std::string& name, int32_t currencypoint) override;
    // Each answers with a reply of its own code (6, 5, 13) and result 0, handed to PlatformManager.
    void Logout(const std::string& arr) override;
    void Exit() override;
    void UpdateApp() override;
    int32_t GetGameShellVersion() override { return 17; }

    static std::string RechargeCommand(int32_t price, int32_t productid);

private:
    static void Answer(eSDKFUNCATIONType code);
};
