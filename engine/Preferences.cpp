/*
 * Holds all preferences in one in-memory store, read from disk on first access and written back as
 * a whole. Getters, setters and deletions call ensureLoaded first, then work on the map; those
 * that alter it raise the changed flag, which a successful save lowers. The file is a header
 * followed by length-prefixed records, written by encode and read by decode, so these two must
 * stay in step.
 */
#include "engine/Preferences.h"

#include "engine/FileWrite.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <variant>

#include "engine/DevicePaths.h"
#include "engine/EngineLog.h"

namespace {

using Value = std::variant<int, float, std::string>;

// The one state behind all the static methods. loadedFrom remembers which path the values belong
// to, and loaded is true even when that path had no file. The transparent comparator lets a
// string_view be looked up without building a string.
struct Store {
    std::map<std::string, Value, std::less<>> values;
    std::string loadedFrom;
    bool loaded = false;
    bool changed = false;
};
Store g_store;

constexpr const char* kFileName = "preferences.dat";
constexpr const char* kHeader = "PREFS 1\n";

// Record: <type> ' ' <key length> ' ' <value length> '\n' <key> <value> '\n'
std::string encode(const Store& s) {
    // The lengths count bytes, so keys and texts may contain spaces or line breaks without
    // escaping. The integer 80 under "vol" becomes "i 3 2", a line break, "vol80" and another line
    // break.
    std::string out = kHeader;
    for (const auto& [key, value] : s.values) {
        char type;
        std::string text;
        if (const int* i = std::get_if<int>(&value)) {
            type = 'i';
            text = std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            type = 'f';
            char buf[32];
            // Nine significant digits are enough for a float to come back from text as the same
            // value.
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*f));
            text = buf;
        } else {
            type = 's';
            text = std::get<std::string>(value);
        }
        out += type;
        out += ' ' + std::to_string(key.size()) + ' ' + std::to_string(text.size()) + '\n';
        out += key;
        out += text;
        out += '\n';
    }
    return out;
}

// Reads a decimal number at pos and steps past the end character that must follow it. At least one
// digit is required. On failure pos may already have moved, so the caller has to give up on the
// data.
bool parseSize(const std::string& data, size_t& pos, char end, size_t& out) {
    size_t start = pos;
    out = 0;
    while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9') {
        // Tested before multiplying, so the number cannot overflow on a long run of digits. With
        // 50 bytes of data the limit is 6: "69" is still read, but a second digit after 7 is
        // refused.
        if (out > (data.size() / 10) + 1) return false;  // larger than the file could hold
        out = out * 10 + static_cast<size_t>(data[pos] - '0');
        ++pos;
    }
    if (pos == start || pos >= data.size() || data[pos] != end) return false;
    ++pos;
    return true;
}

// Reads what it can; answers false when the file is damaged (the records before the damage stay).
bool decode(const std::string& data, Store& s) {
    size_t hl = std::strlen(kHeader);
    if (data.compare(0, hl, kHeader) != 0) return false;
    size_t pos = hl;
    while (pos < data.size()) {
        char type = data[pos++];
        if (pos >= data.size() || data[pos++] != ' ') return false;
        size_t klen, vlen;
        if (!parseSize(data, pos, ' ', klen) || !parseSize(data, pos, '\n', vlen)) return false;
        // Each length is subtracted only after it is known to fit, since unsigned subtraction
        // would wrap to a huge number. The last part demands one more byte for the closing line
        // break.
        if (klen > data.size() - pos || vlen > data.size() - pos - klen ||
            data.size() - pos - klen - vlen < 1) {
            return false;
        }
        std::string key = data.substr(pos, klen);
        std::string text = data.substr(pos + klen, vlen);
        pos += klen + vlen;
        if (data[pos++] != '\n') return false;
        if (type == 'i') {
            // strtol reports overflow only through errno and does not clear it on success, so an
            // older error would otherwise reject a good number. The explicit range test matters
            // where long is wider than 32 bits.
            errno = 0;
            char* endp = nullptr;
            long v = std::strtol(text.c_str(), &endp, 10);
            if (text.empty() || *endp != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
            s.values[key] = static_cast<int>(v);
        } else if (type == 'f') {
            char* endp = nullptr;
            float v = std::strtof(text.c_str(), &endp);
            if (text.empty() || *endp != '\0') return false;
            // Assignment through the index means that a key occurring twice in the file keeps its
            // last value.
            s.values[key] = v;
        } else if (type == 's') {
            s.values[key] = text;
        } else {
            return false;
        }
    }
    return true;
}

// Loads once per path: a repeated call with the same path returns at once, while a changed
// persistent folder replaces the store with what the new path holds.
void ensureLoaded() {
    std::string path = Preferences::filePath();
    if (g_store.loaded && g_store.loadedFrom == path) return;
    g_store = Store{};
    // Set before any reading, so a missing or unreadable file leaves an empty store and is not
    // tried again on each access.
    g_store.loaded = true;
    g_store.loadedFrom = path;
    if (path.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (!in && !in.eof()) {
        EngineLog::error("Cannot read preferences from " + path);
        return;
    }
    // Loading leaves the changed flag down even after damage, so saveIfChanged does not rewrite
    // the file until something is set or deleted.
    if (!decode(ss.str(), g_store)) {
        // Keep the damaged file for inspection; the next save writes what could be read.
        std::string keep = path + ".damaged";
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing, ec);
        EngineLog::error("Preferences file " + path + " is damaged; kept as " + keep + ", read " +
                         std::to_string(g_store.values.size()) + " entries");
    }
}

// Shared by the three setters. An existing entry may change its type: setting text over an integer
// replaces it, and getInt then answers its default. The changed flag goes up even when the new
// value equals the old.
template <class T>
void set(std::string_view key, T value) {
    ensureLoaded();
    auto it = g_store.values.find(key);
    if (it == g_store.values.end()) {
        g_store.values.emplace(std::string(key), Value(std::move(value)));
    } else {
        it->second = Value(std::move(value));
    }
    g_store.changed = true;
}

}  // namespace

std::string Preferences::filePath() {
    const std::string& dir = DevicePaths::persistent();
    if (dir.empty()) return {};
    return (std::filesystem::path(dir) / kFileName).string();
}

void Preferences::setInt(std::string_view key, int value) {
    set(key, value);
}
void Preferences::setFloat(std::string_view key, float value) {
    set(key, value);
}
void Preferences::setString(std::string_view key, std::string_view value) {
    set(key, std::string(value));
}

int Preferences::getInt(std::string_view key, int def) {
    ensureLoaded();
    auto it = g_store.values.find(key);
    if (it == g_store.values.end()) return def;
    // get_if answers null for another type, so a stored integer is not converted when a float is
    // asked for, nor the reverse.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

float Preferences::getFloat(std::string_view key, float def) {
    ensureLoaded();
    auto it = g_store.values.find(key);
    if (it == g_store.values.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string Preferences::getString(std::string_view key, std::string_view def) {
    ensureLoaded();
    auto it = g_store.values.find(key);
    if (it == g_store.values.end()) return std::string(def);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

bool Preferences::hasKey(std::string_view key) {
    ensureLoaded();
    return g_store.values.find(key) != g_store.values.end();
}

void Preferences::deleteKey(std::string_view key) {
    ensureLoaded();
    auto it = g_store.values.find(key);
    if (it != g_store.values.end()) {
        g_store.values.erase(it);
        g_store.changed = true;
    }
}

void Preferences::deleteAll() {
    ensureLoaded();
    // The flag has to be decided before the clear; an already empty store stays unchanged and
    // causes no write.
    if (!g_store.values.empty()) g_store.changed = true;
    g_store.values.clear();
}

bool Preferences::save() {
    ensureLoaded();
    std::string path = filePath();
    if (path.empty()) {
        EngineLog::error("Preferences cannot be saved: the persistent folder is not set");
        return false;
    }
    // Writes the whole store whether or not it has changed.
    const std::string data = encode(g_store);
    const std::string error = FileWrite::ReplaceFile(path, data.data(), data.size(), path + ".tmp");
    if (!error.empty()) {
        EngineLog::error("Preferences cannot be saved to " + path + ": " + error);
        return false;
    }
    // Lowered only after the write succeeded, so a failed save is tried again by the next
    // saveIfChanged.
    g_store.changed = false;
    return true;
}

bool Preferences::saveIfChanged() {
    // A store that was never loaded has nothing to write, so this answers true without touching
    // the disk.
    if (!g_store.loaded || !g_store.changed) return true;
    return save();
}

void Preferences::unload() {
    // Unsaved changes are dropped as well.
    g_store = Store{};
}
