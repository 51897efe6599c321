// The device this headless program runs on: the app's platform-SDK bridge class and the activity,
// with an interface thread of its own. It answers like a channel SDK would: direct calls return
// its state, posted calls run on the interface thread and may answer later with one reply text
// (JSON: {"nFunType": code, "nResult": 0 or an error, "datas": [{"name", "info"}]}) sent by name
// to the program's reply object ("PlatformManager", operation "GetMassageFromSDK").
//
// Tests and the demo script it: fixed answers for direct calls, other replies (or none) for
// posted calls, calls that fail, raw reply texts, and a detached device (no activity, no class),
// on which every call fails. Every call is recorded. `Engine::reset` puts it back to its defaults.
//
// Not done: no account, payment or network service behind it; a login always succeeds once the
// SDK was initialised, a payment once logged in; sharing only checks that a path was given.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sdk/JavaBridge.h"

class SimulatedDevice {
public:
    // The name the app's bridge class is registered under.
    static constexpr const char* kBridgeClass = "game.platform.SdkBridge";
    // Reply codes the device answers with (the reply format's function codes).
    enum ReplyCode : int32_t {
        kInitBack = 1,
        kLoginBack = 2,
        kPayBack = 3,
        kExitBack = 5,
        kLogoutBack = 6,
        kShareBack = 11,
        kUpdateAppBack = 13
    };

    struct Call {
        std::string method;
        JavaArgs args;
        bool onUiThread = false;  // ran on the interface thread (a posted call)
        bool activity = false;    // a method of the activity rather than of the bridge class
    };

    // Installs itself (bridge class and activity) on first use.
    static SimulatedDevice& instance();

    // One reply text in the device's format; `datas` is left out when `withDatas` is false.
    static std::string ReplyJson(int32_t code, int32_t result,
                                 const std::vector<std::pair<std::string, std::string>>& datas = {},
                                 bool withDatas = true);

    // --- Scripting (any thread)
    // The answer of a direct call, instead of the device's own (its kind must match the kind asked for,
    // else the call fails as a device would on a wrong return type).
    void setAnswer(const std::string& method, JavaResult value);
    void clearAnswer(const std::string& method);
    // The replies a posted call sends instead of its own (an empty list: none).
    void setReplies(const std::string& method, std::vector<std::string> replies);
    // Calls of the method fail (direct: the caller gets the failure; posted: on the interface thread).
    void setFailing(const std::string& method, bool failing);
    // Sends a reply text as the device would, now.
    void sendReply(const std::string& text);
    // A detached device has no activity and no bridge class: every call fails.
    void setAttached(bool attached);
    bool attached() const;
    // The display as the device reports it (natural orientation) and the cut-out inset.
    void setDisplay(int32_t width, int32_t height, int32_t shrink);
    // The object and operation replies are sent to.
    void setReplyTarget(std::string objectName, std::string method);

    // Blocks until the interface thread has run everything posted so far.
    void waitIdle();
    std::vector<Call> calls() const;
    std::vector<Call> callsOf(const std::string& method) const;
    void clearCalls();
    // Posted calls that failed on the interface thread (they are not reported back).
    int failedPosts() const;

    // State the device keeps (read for tests).
    bool sdkInitialised() const;
    bool loggedIn() const;

    // Back to the defaults: attached, not initialised, no answers or scripted replies, no calls.
    void reset();

    // The interface thread (used by the activity).
    void post(std::function<void()> task);

private:
    SimulatedDevice();
    struct Method {
        std::vector<JavaType> params;
        JavaType result;
        std::function<JavaResult(const JavaArgs&)> run;  // called with the lock held
    };
    class BridgeClass;
    class Activity;

    JavaResult invoke(const std::map<std::string, Method>& table, const std::string& method,
                      const JavaArgs& args, JavaType result, bool activity);
    void addMethods();
    void reply(const std::string& method, std::vector<std::string> defaults);
    void uiLoop();

    mutable std::mutex m_;
    std::map<std::string, Method> bridgeMethods_;
    std::map<std::string, Method> activityMethods_;
    std::map<std::string, JavaResult> answers_;
    std::map<std::string, std::vector<std::string>> replies_;
    std::map<std::string, bool> failing_;
    std::vector<Call> calls_;
    std::vector<std::string> pendingReplies_;  // collected while a call runs, sent after it
    std::string replyObject_ = "PlatformManager";
    std::string replyMethod_ = "GetMassageFromSDK";
    bool attached_ = false;
    int failedPosts_ = 0;

    // Device state.
    bool engineStarted_ = false;
    bool initialised_ = false;
    bool loggedIn_ = false;
    int tokenSerial_ = 0;
    std::string token_;
    int32_t displayWidth_ = 720, displayHeight_ = 1280, shrink_ = 0;

    std::shared_ptr<BridgeClass> bridge_;
    std::shared_ptr<Activity> activity_;

    // Interface thread.
    std::mutex qm_;
    std::condition_variable qcv_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    bool running_ = false;
    std::thread::id uiId_;
};
