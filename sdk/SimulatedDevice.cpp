/*
 * Plays the part of a device for the bridge: it answers calls from tables of methods, each with a
 * signature and a handler, and runs posted tasks in order on one background thread. Calls come in
 * through two small adapters and meet in invoke(), which logs, matches and runs them and then
 * sends the replies as text to a scene object. Scripting methods set answers, replies and failures
 * beforehand. m_ guards the device's state and call log, qm_ guards the task queue, and the two
 * are not held together.
 */
#include "sdk/SimulatedDevice.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"

namespace {

constexpr size_t kMaxCalls = 8192;

JavaType KindOf(const JavaArg& a) {
    if (std::holds_alternative<std::string>(a)) return JavaType::String;
    if (std::holds_alternative<int32_t>(a)) return JavaType::Int;
    return JavaType::Boolean;
}

JavaType KindOf(const JavaResult& r) {
    if (std::holds_alternative<bool>(r)) return JavaType::Boolean;
    if (std::holds_alternative<int32_t>(r)) return JavaType::Int;
    if (std::holds_alternative<std::string>(r)) return JavaType::String;
    return JavaType::Void;
}

const std::string& Text(const JavaArgs& a, size_t i) {
    return std::get<std::string>(a[i]);
}

}  // namespace

class SimulatedDevice::BridgeClass : public JavaClass {
public:
    explicit BridgeClass(SimulatedDevice& d) : d_(d) {}
    JavaResult callStatic(const std::string& method, const JavaArgs& args, JavaType result) override {
        return d_.invoke(d_.bridgeMethods_, method, args, result, false);
    }

private:
    SimulatedDevice& d_;
};

class SimulatedDevice::Activity : public JavaActivity {
public:
    explicit Activity(SimulatedDevice& d) : d_(d) {}
    JavaResult call(const std::string& method, const JavaArgs& args, JavaType result) override {
        return d_.invoke(d_.activityMethods_, method, args, result, true);
    }
    void runOnUiThread(std::function<void()> task) override {
        // An activity pointer can outlive a detach, so the flag is looked at on each post. Tasks
        // queued before the detach still run.
        if (!d_.attached()) throw JavaException("IllegalStateException: the activity is gone");
        d_.post(std::move(task));
    }

private:
    SimulatedDevice& d_;
};

SimulatedDevice& SimulatedDevice::instance() {
    // Never destroyed: its interface thread may still hold work while the program exits.
    static SimulatedDevice* device = [] {
        auto* d = new SimulatedDevice();
        d->setAttached(true);
        Engine::addResetHook([d] { d->reset(); });
        return d;
    }();
    return *device;
}

SimulatedDevice::SimulatedDevice() {
    bridge_ = std::make_shared<BridgeClass>(*this);
    activity_ = std::make_shared<Activity>(*this);
    addMethods();
    std::thread ui([this] { uiLoop(); });
    // The id is read before detach(), after which the thread object no longer has one. invoke()
    // compares against it to tell which calls come from the interface thread.
    uiId_ = ui.get_id();
    ui.detach();
}

// withDatas false leaves the datas key out altogether, while true with no pairs writes an empty
// array. Lengths are passed so that text holding a zero byte is not cut short.
std::string SimulatedDevice::ReplyJson(int32_t code, int32_t result,
                                       const std::vector<std::pair<std::string, std::string>>& datas,
                                       bool withDatas) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    w.Key("nFunType");
    w.Int(code);
    w.Key("nResult");
    w.Int(result);
    if (withDatas) {
        w.Key("datas");
        w.StartArray();
        for (const auto& [name, info] : datas) {
            w.StartObject();
            w.Key("name");
            w.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
            w.Key("info");
            w.String(info.c_str(), static_cast<rapidjson::SizeType>(info.size()));
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
    return std::string(sb.GetString(), sb.GetSize());
}

// One path for both tables: record, match, fail if scripted to, run the handler, swap in a
// scripted answer, then send the replies. Handlers run with m_ held, so they use the fields
// directly and must not call a method that locks m_.
JavaResult SimulatedDevice::invoke(const std::map<std::string, Method>& table, const std::string& method,
                                   const JavaArgs& args, JavaType result, bool activity) {
    std::vector<std::string> toSend;
    std::string object, operation;
    JavaResult answer;
    {
        std::lock_guard<std::mutex> g(m_);
        if (!attached_) throw JavaException("IllegalStateException: no device attached");
        // Drops the older half at the limit: at 8192 entries the first 4096 go, leaving 4097 after
        // the push, so the shift happens rarely instead of on each further call.
        if (calls_.size() >= kMaxCalls) calls_.erase(calls_.begin(), calls_.begin() + kMaxCalls / 2);
        // Recorded before matching, so calls with a wrong signature or a scripted failure appear
        // in the log too; calls refused while detached do not.
        calls_.push_back(Call{method, args, std::this_thread::get_id() == uiId_, activity});
        auto it = table.find(method);
        bool match =
            it != table.end() && it->second.result == result && it->second.params.size() == args.size();
        // The counts are equal whenever match is true, so params[i] is in range. Kinds must be the
        // same, without conversion: an int given for a boolean is refused.
        for (size_t i = 0; match && i < args.size(); ++i) match = KindOf(args[i]) == it->second.params[i];
        if (!match) throw JavaException("NoSuchMethodError: " + JavaSignature(method, args, result));
        auto f = failing_.find(method);
        if (f != failing_.end() && f->second)
            throw JavaException("RuntimeException: " + method + " failed on the device");
        // An earlier handler may have queued replies before a ClassCastException below ended its
        // call; they must not go out with this one.
        pendingReplies_.clear();
        answer = it->second.run(args);
        // The handler has already run, so a scripted answer changes only the returned value; its
        // state changes and replies stand.
        auto a = answers_.find(method);
        if (a != answers_.end()) {
            if (KindOf(a->second) != result)
                throw JavaException(std::string("ClassCastException: the answer of ") + method + " is not " +
                                    JavaTypeName(result));
            answer = a->second;
        }
        toSend.swap(pendingReplies_);
        object = replyObject_;
        operation = replyMethod_;
    }
    // Sent after the lock is released, to names copied under it, so code reached by the message
    // can call the device again.
    for (auto& r : toSend) SceneObject::sendMessage(object, operation, std::move(r));
    return answer;
}

// Needs m_ held, as it is inside invoke(). Scripted replies take the place of the defaults and are
// copied, so they serve later calls as well; an empty list keeps the method silent.
void SimulatedDevice::reply(const std::string& method, std::vector<std::string> defaults) {
    auto it = replies_.find(method);
    if (it != replies_.end()) defaults = it->second;
    for (auto& r : defaults) pendingReplies_.push_back(std::move(r));
}

// Fills both tables, once, from the constructor; an entry gives parameter kinds, result kind and
// handler. Entries using none have no effect of their own: they let the call match and be recorded
// instead of failing with NoSuchMethodError.
void SimulatedDevice::addMethods() {
    using T = JavaType;
    auto& b = bridgeMethods_;
    auto none = [](const JavaArgs&) { return JavaResult{}; };
    const T S = T::String, I = T::Int, B = T::Boolean;

    b["InitEngine"] = {{}, T::Void, [this](const JavaArgs&) {
                           engineStarted_ = true;
                           return JavaResult{};
                       }};
    b["Init"] = {{S}, T::Void, [this](const JavaArgs&) {
                     initialised_ = true;
                     reply("Init", {ReplyJson(kInitBack, 0, {}, false)});
                     return JavaResult{};
                 }};
    b["Login"] = {
        {S}, T::Void, [this](const JavaArgs&) {
            if (!initialised_) {
                reply("Login", {ReplyJson(kLoginBack, 1, {}, false)});
                return JavaResult{};
            }
            loggedIn_ = true;
            // Set before the reply is built, because the reply carries it. The serial goes up on
            // each successful login and Logout leaves it alone, so a second login gives
            // sim-token-2.
            token_ = "sim-token-" + std::to_string(++tokenSerial_);
            reply("Login",
                  {ReplyJson(kLoginBack, 0,
                             {{"Token", token_}, {"ThirdType", "sim"}, {"DeviceID", "sim-device-0001"}})});
            return JavaResult{};
        }};
    b["SetPayExtentInfo"] = {{S, S, S, S, I}, T::Void, none};
    // Echoes the fourth argument as productid: with 42 there, a logged-in call replies "42".
    // Without a login the result is 1 and there are no datas.
    b["Pay"] = {{I, I, I, I, I, S, I}, T::Void, [this](const JavaArgs& a) {
                    if (!loggedIn_) {
                        reply("Pay", {ReplyJson(kPayBack, 1, {}, false)});
                    } else {
                        reply("Pay", {ReplyJson(kPayBack, 0,
                                                {{"productid", std::to_string(std::get<int32_t>(a[3]))}})});
                    }
                    return JavaResult{};
                }};
    b["SubmitExtraData"] = {{I, S, S, I, I, I, I, I, S, S, S}, T::Void, none};
    b["OpenBBS"] = {{}, T::Void, none};
    b["ShowAccountCenter"] = {{}, T::Void, none};
    b["CDKExchange"] = {{S, S, S, I}, T::Void, none};
    b["ShareGame"] = {{S}, T::Void, [this](const JavaArgs& a) {
                          reply("ShareGame", {ReplyJson(kShareBack, Text(a, 0).empty() ? 1 : 0, {}, false)});
                          return JavaResult{};
                      }};
    b["OpenCustomerServiceSession"] = {{}, T::Void, none};
    b["ExtenSionFuncation"] = {{I, S}, T::Void, none};
    b["Exit"] = {{S}, T::Void, [this](const JavaArgs&) {
                     reply("Exit", {ReplyJson(kExitBack, 0, {}, false)});
                     return JavaResult{};
                 }};
    b["Logout"] = {{S}, T::Void, [this](const JavaArgs&) {
                       loggedIn_ = false;
                       token_.clear();
                       reply("Logout", {ReplyJson(kLogoutBack, 0, {}, false)});
                       return JavaResult{};
                   }};
    b["ReStartGame"] = {{}, T::Void, none};
    b["GetAndroidVersion"] = {{}, I, [](const JavaArgs&) { return JavaResult{int32_t{1}}; }};
    b["GetAnnouncement"] = {{}, S, [](const JavaArgs&) { return JavaResult{std::string()}; }};
    b["GetInitState"] = {{}, B, [this](const JavaArgs&) { return JavaResult{initialised_}; }};
    // The std::string is spelled out because, under the earlier C++17 variant rules, a bare
    // literal would turn into the bool alternative instead of the text.
    b["GetChannelID"] = {{}, S, [](const JavaArgs&) { return JavaResult{std::string("sim")}; }};
    b["GetTokenInfo"] = {{}, S, [this](const JavaArgs&) { return JavaResult{token_}; }};
    b["GetDeviceId"] = {{}, S, [](const JavaArgs&) { return JavaResult{std::string("sim-device-0001")}; }};
    b["GetWifiState"] = {{}, I, [](const JavaArgs&) { return JavaResult{int32_t{2}}; }};
    b["GetBatteryState"] = {{}, I, [](const JavaArgs&) { return JavaResult{int32_t{100}}; }};
    b["RegisterEventByMethod"] = {{S, B}, T::Void, none};
    b["PurchaseEventWithContentType"] = {{S, S, S, I, S, S, I, B}, T::Void, none};
    b["LoginEventByMethod"] = {{S, B}, T::Void, none};
    b["AccessAccountEventByType"] = {{S, B}, T::Void, none};
    b["QuestEventWithQuestID"] = {{S, S, S, I, S, B}, T::Void, none};
    b["UpdateLevelEventWithLevel"] = {{I}, T::Void, none};
    b["CreateGameRoleEventByID"] = {{S}, T::Void, none};
    b["SendCustomEvent"] = {{S, S}, T::Void, none};
    b["SetCurrentUserUniqueID"] = {{S}, T::Void, none};
    b["ClearUserUniqueID"] = {{}, T::Void, none};
    b["InitReportSDK"] = {{S}, T::Void, none};
    b["SetAccountProperty"] = {{S}, T::Void, none};
    b["ChangeAccountProperty"] = {{S}, T::Void, none};
    b["ReportLoginEvent"] = {{S}, T::Void, none};
    b["ReportCustomEvent"] = {{S, S}, T::Void, none};
    b["IsRunInHarmonyOS"] = {{}, B, [](const JavaArgs&) { return JavaResult{false}; }};
    b["IsMiniGameSign"] = {{}, B, [](const JavaArgs&) { return JavaResult{false}; }};
    b["GetAdvertisingID"] = {{}, S, [](const JavaArgs&) { return JavaResult{std::string("sim-adid-0001")}; }};
    b["UpdateApp"] = {{S}, T::Void, [this](const JavaArgs&) {
                          reply("UpdateApp", {ReplyJson(kUpdateAppBack, 0, {}, false)});
                          return JavaResult{};
                      }};

    // A table of its own: these names are found through the activity, not through the bridge
    // class. They return the values setDisplay or reset stored.
    auto& a = activityMethods_;
    a["getShrinkSize"] = {{}, I, [this](const JavaArgs&) { return JavaResult{shrink_}; }};
    a["getDisplayWidth"] = {{}, I, [this](const JavaArgs&) { return JavaResult{displayWidth_}; }};
    a["getDisplayHeight"] = {{}, I, [this](const JavaArgs&) { return JavaResult{displayHeight_}; }};
}

void SimulatedDevice::setAnswer(const std::string& method, JavaResult value) {
    std::lock_guard<std::mutex> g(m_);
    answers_[method] = std::move(value);
}

void SimulatedDevice::clearAnswer(const std::string& method) {
    std::lock_guard<std::mutex> g(m_);
    answers_.erase(method);
}

void SimulatedDevice::setReplies(const std::string& method, std::vector<std::string> replies) {
    std::lock_guard<std::mutex> g(m_);
    replies_[method] = std::move(replies);
}

// A failing method throws after its signature has matched but before its handler runs, so it
// changes no device state and sends no reply.
void SimulatedDevice::setFailing(const std::string& method, bool failing) {
    std::lock_guard<std::mutex> g(m_);
    failing_[method] = failing;
}

// Sends text that no call asked for to the current reply target, with the names copied under m_
// and the lock released first.
void SimulatedDevice::sendReply(const std::string& text) {
    std::string object, operation;
    {
        std::lock_guard<std::mutex> g(m_);
        object = replyObject_;
        operation = replyMethod_;
    }
    SceneObject::sendMessage(object, operation, text);
}

// m_ is released before the bridge takes its own lock. While detached, a call by class name ends
// in ClassNotFoundException, and one through an activity pointer kept from before gets
// IllegalStateException.
void SimulatedDevice::setAttached(bool attached) {
    {
        std::lock_guard<std::mutex> g(m_);
        attached_ = attached;
    }
    if (attached) {
        JavaBridge::registerClass(kBridgeClass, bridge_);
        JavaBridge::setCurrentActivity(activity_);
    } else {
        JavaBridge::unregisterClass(kBridgeClass);
        JavaBridge::setCurrentActivity(nullptr);
    }
}

bool SimulatedDevice::attached() const {
    std::lock_guard<std::mutex> g(m_);
    return attached_;
}

void SimulatedDevice::setDisplay(int32_t width, int32_t height, int32_t shrink) {
    std::lock_guard<std::mutex> g(m_);
    displayWidth_ = width;
    displayHeight_ = height;
    shrink_ = shrink;
}

void SimulatedDevice::setReplyTarget(std::string objectName, std::string method) {
    std::lock_guard<std::mutex> g(m_);
    replyObject_ = std::move(objectName);
    replyMethod_ = std::move(method);
}

// Returns a copy, so the caller can go through it while other threads add calls.
std::vector<SimulatedDevice::Call> SimulatedDevice::calls() const {
    std::lock_guard<std::mutex> g(m_);
    return calls_;
}

std::vector<SimulatedDevice::Call> SimulatedDevice::callsOf(const std::string& method) const {
    std::lock_guard<std::mutex> g(m_);
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.method == method) out.push_back(c);
    return out;
}

void SimulatedDevice::clearCalls() {
    std::lock_guard<std::mutex> g(m_);
    calls_.clear();
}

int SimulatedDevice::failedPosts() const {
    std::lock_guard<std::mutex> g(m_);
    return failedPosts_;
}

bool SimulatedDevice::sdkInitialised() const {
    std::lock_guard<std::mutex> g(m_);
    return initialised_;
}

bool SimulatedDevice::loggedIn() const {
    std::lock_guard<std::mutex> g(m_);
    return loggedIn_;
}

// Waits first, so that tasks queued earlier cannot write into the cleared state, and does so
// without m_, which those tasks may need. Must not be called from a posted task: running_ stays
// true until that task ends, so waitIdle would not return.
void SimulatedDevice::reset() {
    waitIdle();
    {
        std::lock_guard<std::mutex> g(m_);
        answers_.clear();
        replies_.clear();
        failing_.clear();
        calls_.clear();
        failedPosts_ = 0;
        replyObject_ = "PlatformManager";
        replyMethod_ = "GetMassageFromSDK";
        engineStarted_ = initialised_ = loggedIn_ = false;
        tokenSerial_ = 0;
        token_.clear();
        displayWidth_ = 720;
        displayHeight_ = 1280;
        shrink_ = 0;
    }
    setAttached(true);
}

void SimulatedDevice::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> g(qm_);
        queue_.push_back(std::move(task));
    }
    qcv_.notify_one();
}

// An empty queue is not enough: uiLoop takes a task off before running it. It sets running_ in the
// same locked step, so there is no moment when a pending task looks finished.
void SimulatedDevice::waitIdle() {
    std::unique_lock<std::mutex> g(qm_);
    idle_.wait(g, [this] { return queue_.empty() && !running_; });
}

void SimulatedDevice::uiLoop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> g(qm_);
            qcv_.wait(g, [this] { return !queue_.empty(); });
            task = std::move(queue_.front());
            queue_.pop_front();
            running_ = true;
        }
        try {
            // Runs with no lock held, so a task can post more work or call the device.
            task();
        } catch (const std::exception& e) {
            // A device prints these to its own log; nothing reaches the program.
            {
                // Takes m_ and not qm_, because failedPosts() and reset() use the count under m_.
                std::lock_guard<std::mutex> g(m_);
                ++failedPosts_;
            }
            EngineLog::warning(std::string("device: a posted call failed: ") + e.what());
        }
        {
            std::lock_guard<std::mutex> g(qm_);
            running_ = false;
        }
        idle_.notify_all();
    }
}
