/*
 * Sends each message through a chain: the enabled check, the counter for its type, the output and
 * the live captures, then the listeners. The first stages work from any thread, with one mutex
 * guarding output and captures. Listeners are reached only on the main thread and run outside that
 * mutex, so they may log themselves.
 */
#include "engine/EngineLog.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/MainThread.h"

namespace {

struct ListenerEntry {
    int id;
    EngineLog::Listener fn;
};

void defaultOutput(LogType type, const std::string& text, const std::string& stack) {
    if (stack.empty()) {
        std::fprintf(stderr, "[%s] %s\n", logTypeName(type), text.c_str());
    } else {
        std::fprintf(stderr, "[%s] %s\n%s\n", logTypeName(type), text.c_str(), stack.c_str());
    }
}

std::mutex& outMutex() {
    static std::mutex m;
    return m;
}
EngineLog::Output& output() {
    static EngineLog::Output o = defaultOutput;
    return o;
}
std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> c;
    return c;
}
std::atomic<bool> g_enabled{true};
// Indexed by the LogType value, so a sixth type needs a larger array.
std::atomic<size_t> g_counts[5];

// Main-thread only.
std::vector<ListenerEntry> g_listeners;
int g_nextListenerId = 1;
int g_deliveryDepth = 0;
// Bounds listeners that log from within a call. Four nested messages reach the listeners; a fifth
// still goes to the output and captures but stops there.
constexpr int kMaxDeliveryDepth = 4;

}  // namespace

const char* logTypeName(LogType t) {
    switch (t) {
        case LogType::Log:
            return "Log";
        case LogType::Warning:
            return "Warning";
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

struct LogCapture::State {
    mutable std::mutex m;
    std::vector<Entry> entries;
};

void EngineLog::write(LogType type, std::string_view text, std::string_view stack) {
    // While logging is off, messages are not counted either.
    if (!g_enabled.load(std::memory_order_relaxed)) return;
    g_counts[static_cast<int>(type)].fetch_add(1, std::memory_order_relaxed);
    std::string t(text), s(stack);
    {
        // Held during the output call, so an output function must not log or replace the output:
        // the mutex is not recursive.
        std::lock_guard<std::mutex> lock(outMutex());
        if (output()) output()(type, t, s);
        for (LogCapture* c : captures()) c->add(type, t, s);
    }
    if (!MainThread::isCurrent() || g_listeners.empty()) return;
    if (g_deliveryDepth >= kMaxDeliveryDepth) return;
    ++g_deliveryDepth;
    // A copy, so a listener may add or remove listeners while being called.
    std::vector<ListenerEntry> snapshot = g_listeners;
    // A listener removed during this loop is still called for the current message.
    for (const ListenerEntry& l : snapshot) {
        try {
            l.fn(t, s, type);
        } catch (...) {
            // A failing listener must not break logging for the others.
        }
    }
    --g_deliveryDepth;
}

void EngineLog::fatal(std::string_view text) {
    // With logging off the text is dropped, but the program still aborts.
    write(LogType::Error, text);
    std::abort();
}

void EngineLog::setEnabled(bool on) {
    g_enabled.store(on);
}
bool EngineLog::enabled() {
    return g_enabled.load();
}

int EngineLog::addListener(Listener l) {
    // Ids are not reused, so removing with an old id cannot hit a newer listener.
    int id = g_nextListenerId++;
    g_listeners.push_back({id, std::move(l)});
    return id;
}

void EngineLog::removeListener(int id) {
    g_listeners.erase(std::remove_if(g_listeners.begin(), g_listeners.end(),
                                     [id](const ListenerEntry& e) { return e.id == id; }),
                      g_listeners.end());
}

void EngineLog::clearListeners() {
    g_listeners.clear();
}

void EngineLog::setOutput(Output out) {
    std::lock_guard<std::mutex> lock(outMutex());
    output() = std::move(out);
}

void EngineLog::resetOutput() {
    setOutput(defaultOutput);
}

size_t EngineLog::count(LogType t) {
    return g_counts[static_cast<int>(t)].load();
}

void EngineLog::resetCounts() {
    for (auto& c : g_counts) c.store(0);
}

LogCapture::LogCapture() : state_(new State) {
    std::lock_guard<std::mutex> lock(outMutex());
    captures().push_back(this);
}

LogCapture::~LogCapture() {
    {
        // Unregisters under the mutex that write holds while calling add, so no message can reach
        // the state once it is deleted.
        std::lock_guard<std::mutex> lock(outMutex());
        auto& c = captures();
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    delete state_;
}

void LogCapture::add(LogType t, std::string_view text, std::string_view stack) {
    // A second lock, taken inside the output mutex during write, lets readers query entries
    // without holding up the output.
    std::lock_guard<std::mutex> lock(state_->m);
    state_->entries.push_back({t, std::string(text), std::string(stack)});
}

std::vector<LogCapture::Entry> LogCapture::entries() const {
    std::lock_guard<std::mutex> lock(state_->m);
    return state_->entries;
}

size_t LogCapture::count(LogType t) const {
    std::lock_guard<std::mutex> lock(state_->m);
    return static_cast<size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                             [t](const Entry& e) { return e.type == t; }));
}

bool LogCapture::contains(LogType t, std::string_view part) const {
    std::lock_guard<std::mutex> lock(state_->m);
    for (const Entry& e : state_->entries) {
        // Matches part of the text, case included; an empty part matches any entry of the type.
        if (e.type == t && e.text.find(part) != std::string::npos) return true;
    }
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(state_->m);
    state_->entries.clear();
}
