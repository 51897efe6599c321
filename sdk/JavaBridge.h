// The device's language bridge: static methods of device-side classes called by class name,
// method name and typed arguments, and the current activity, which runs work on the device's
// interface thread. A method is found by its name, the kinds of its arguments in order and the
// kind of result asked for; anything else fails with a `JavaException`, as a missing method
// would on a device. Calls may come from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// One argument: a text, a 32-bit integer or a boolean.
using JavaArg = std::variant<std::string, int32_t, bool>;
using JavaArgs = std::vector<JavaArg>;

enum class JavaType { Void, Boolean, Int, String };

// What a call answers: nothing, or a value of the kind asked for.
using JavaResult = std::variant<std::monostate, bool, int32_t, std::string>;

// A failure on the device side, carrying the device's description ("NoSuchMethodError: ...").
class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The signature text of a call, as a device names it: "Pay(int,int,int,int,int,String,int)int".
std::string JavaSignature(const std::string& method, const JavaArgs& args, JavaType result);
const char* JavaTypeName(JavaType t);

// A device-side class with static methods.
class JavaClass {
public:
    virtual ~JavaClass() = default;
    // Runs the method on the calling thread; throws JavaException when it is missing or fails.
    virtual JavaResult callStatic(const std::string& method, const JavaArgs& args, JavaType result) = 0;
};

// The activity the program runs in: methods of its own and the interface thread.
class JavaActivity {
public:
    virtual ~JavaActivity() = default;
    virtual JavaResult call(const std::string& method, const JavaArgs& args, JavaType result) = 0;
    // Queues the task on the interface thread and returns at once; throws JavaException when the
    // activity cannot take work.
    virtual void runOnUiThread(std::function<void()> task) = 0;
};

class JavaBridge {
public:
    // Throws JavaException ("ClassNotFoundException: name") for a class nobody registered.
    static JavaResult callStatic(const std::string& className, const std::string& method,
                                 const JavaArgs& args, JavaType result);
    // Null when the program runs without an activity.
    static std::shared_ptr<JavaActivity> currentActivity();

    static void registerClass(const std::string& className, std::shared_ptr<JavaClass> cls);
    static void unregisterClass(const std::string& className);
    static void setCurrentActivity(std::shared_ptr<JavaActivity> activity);
};
