// The engine log: every engine and system message goes here. Writing is thread-safe; the message
// event reaches listeners only for messages logged on the main thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogType { Log = 0, Warning = 1, Error = 2, Assert = 3, Exception = 4 };

const char* logTypeName(LogType t);

class EngineLog {
public:
    using Listener = std::function<void(const std::string& text, const std::string& stack, LogType type)>;
    using Output = std::function<void(LogType type, const std::string& text, const std::string& stack)>;

    static void log(std::string_view text) { write(LogType::Log, text); }
    static void warning(std::string_view text) { write(LogType::Warning, text); }
    static void error(std::string_view text) { write(LogType::Error, text); }
    // A failed assertion (named so because `assert` is a macro).
    static void assertion(std::string_view text) { write(LogType::Assert, text); }
    static void exception(std::string_view text, std::string_view stack = {}) {
        write(LogType::Exception, text, stack);
    }
    static void write(LogType type, std::string_view text, std::string_view stack = {});
    // For states that cannot continue (a full object table): logs and aborts.
    [[noreturn]] static void fatal(std::string_view text);

    // Disabled, the log drops every message (output and event alike).
    static void setEnabled(bool on);
    static bool enabled();

    // The message event. Listeners run on the main thread, in the order added; a listener may log
    // (a message logged from inside a listener is delivered too, up to a small nesting depth).
    static int addListener(Listener l);
    static void removeListener(int id);
    static void clearListeners();

    // Where messages are written (all threads, under a lock). Default: standard error.
    // An empty function silences output.
    static void setOutput(Output out);
    static void resetOutput();

    // Messages counted per type since start or the last reset (any thread).
    static size_t count(LogType t);
    static void resetCounts();
};

// Records every message written while alive (any thread), for tests and tools.
class LogCapture {
public:
    struct Entry {
        LogType type;
        std::string text;
        std::string stack;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> entries() const;
    size_t count(LogType t) const;
    bool contains(LogType t, std::string_view textPart) const;
    void clear();

private:
    friend class EngineLog;
    void add(LogType t, std::string_view text, std::string_view stack);
    struct State;
    State* state_;
};
