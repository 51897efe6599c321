#pragma once
// The one exception type through which a script error reaches native code. Every call form
// restores the Lua stack before throwing it, so a catcher sees a balanced stack.
#include <stdexcept>
#include <string>

// The fixed name the bridge puts in front of the script error lines it writes to the log.
inline constexpr const char* kLuaBridgeName = "LuaBridge";

class LuaException : public std::runtime_error {
public:
    LuaException(std::string message, std::string traceback = {})
        : std::runtime_error(message), m_message(std::move(message)), m_traceback(std::move(traceback)) {}

    const std::string& message() const { return m_message; }
    const std::string& traceback() const { return m_traceback; }

    // "LuaBridge exception : <message>\n <traceback>", the form of the host's error log line.
    std::string LogText() const {
        return std::string(kLuaBridgeName) + " exception : " + m_message + "\n " + m_traceback;
    }

private:
    std::string m_message;
    std::string m_traceback;
};

// A Lua value that cannot become the requested native type. Raised inside the bridge; call forms
// turn it into a LuaException, bound functions into a Lua error.
class LuaConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
