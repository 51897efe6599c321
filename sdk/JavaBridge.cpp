/*
 * Keeps a map from names to classes and the current activity behind one mutex, and turns a missing
 * class into a JavaException. callStatic and currentActivity bring the simulated device up first,
 * and its start-up registers its class and activity back through this same code. Matching methods
 * and arguments is left to the class called.
 */
#include "sdk/JavaBridge.h"

#include <map>
#include <mutex>

#include "sdk/SimulatedDevice.h"

namespace {

// Never destroyed: the device's interface thread may still call in while the program exits.
std::mutex& Lock() {
    static auto* m = new std::mutex;
    return *m;
}
std::map<std::string, std::shared_ptr<JavaClass>>& Classes() {
    static auto* c = new std::map<std::string, std::shared_ptr<JavaClass>>;
    return *c;
}
std::shared_ptr<JavaActivity>& Activity() {
    static auto* a = new std::shared_ptr<JavaActivity>;
    return *a;
}

// This program has no device of its own: the simulated one stands in from the first call on.
void EnsureDevice() {
    // Must run before Lock() is taken: creating the device goes through registerClass, which locks
    // the same non-recursive mutex. registerClass must not call this either, or the first call
    // would wait on itself.
    static std::once_flag once;
    std::call_once(once, [] { SimulatedDevice::instance(); });
}

}  // namespace

const char* JavaTypeName(JavaType t) {
    switch (t) {
        case JavaType::Void:
            return "void";
        case JavaType::Boolean:
            return "boolean";
        case JavaType::Int:
            return "int";
        case JavaType::String:
            return "String";
    }
    return "?";
}

// RegisterEventByMethod with a string, a bool and no result gives
// "RegisterEventByMethod(String,boolean)void".
std::string JavaSignature(const std::string& method, const JavaArgs& args, JavaType result) {
    std::string s = method + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ",";
        s += std::holds_alternative<std::string>(args[i]) ? "String"
             : std::holds_alternative<int32_t>(args[i])   ? "int"
                                                          : "boolean";
    }
    s += ")";
    s += JavaTypeName(result);
    return s;
}

JavaResult JavaBridge::callStatic(const std::string& className, const std::string& method,
                                  const JavaArgs& args, JavaType result) {
    EnsureDevice();
    // The shared_ptr copy keeps the class alive if another thread unregisters it during the call,
    // and lets the call run unlocked, so the method may use the bridge itself.
    std::shared_ptr<JavaClass> cls;
    {
        std::lock_guard<std::mutex> g(Lock());
        auto it = Classes().find(className);
        if (it != Classes().end()) cls = it->second;
    }
    if (!cls) throw JavaException("ClassNotFoundException: " + className);
    return cls->callStatic(method, args, result);
}

std::shared_ptr<JavaActivity> JavaBridge::currentActivity() {
    EnsureDevice();
    std::lock_guard<std::mutex> g(Lock());
    return Activity();
}

void JavaBridge::registerClass(const std::string& className, std::shared_ptr<JavaClass> cls) {
    std::lock_guard<std::mutex> g(Lock());
    Classes()[className] = std::move(cls);
}

void JavaBridge::unregisterClass(const std::string& className) {
    std::lock_guard<std::mutex> g(Lock());
    Classes().erase(className);
}

void JavaBridge::setCurrentActivity(std::shared_ptr<JavaActivity> activity) {
    std::lock_guard<std::mutex> g(Lock());
    Activity() = std::move(activity);
}
