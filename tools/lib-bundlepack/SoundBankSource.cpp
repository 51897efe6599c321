/*
 * Checks a JSON description of events, buses and VCAs and writes it as a sound bank. Small helpers
 * each validate one text, number or list and throw Bad with the place of the mistake; event and
 * paths build on them, and encode gathers the results in a SoundBankData. The written bytes are
 * parsed back before they reach the caller, so a failed check leaves the output untouched.
 */
#include "tools/lib-bundlepack/SoundBankSource.h"

#include <cmath>
#include <limits>
#include <set>

#include "kits/audio/SoundBankFormat.h"

namespace {

// Thrown by the helpers and caught in encode, which copies the message to the caller's error text.
struct Bad {
    std::string why;
};

// A path or name the bank format can hold: 1 to kMaxText bytes, no control characters, and the
// prefix when one is given.
std::string text(const rapidjson::Value& v, const std::string& what, const char* prefix) {
    if (!v.IsString()) throw Bad{what + " must be a text"};
    // The explicit length keeps an embedded zero byte in the string, so the control character
    // check below sees it instead of the text being cut short.
    std::string s(v.GetString(), v.GetStringLength());
    // The limit counts bytes, not characters. The message quotes at most 40 bytes, as the text may
    // be very long.
    if (s.empty() || s.size() > SoundBankFormat::kMaxText)
        throw Bad{what + " \"" + s.substr(0, 40) + "\" must be 1 to " +
                  std::to_string(SoundBankFormat::kMaxText) + " bytes"};
    // The bytes must be unsigned: as signed char, UTF-8 bytes from 0x80 up would be negative and
    // count as control characters.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) throw Bad{what + " \"" + s.substr(0, 40) + "\" holds a control character"};
    if (prefix && s.rfind(prefix, 0) != 0)
        throw Bad{what + " \"" + s + "\" must begin with \"" + prefix + "\""};
    return s;
}

// A missing key gives def. The range is checked before the cast: 1e39 is finite as a double but
// above the largest float, about 3.4e38, and is refused.
float number(const rapidjson::Value& o, const char* key, float def, const std::string& where) {
    auto it = o.FindMember(key);
    if (it == o.MemberEnd()) return def;
    if (!it->value.IsNumber() || !std::isfinite(it->value.GetDouble()) ||
        std::fabs(it->value.GetDouble()) > std::numeric_limits<float>::max())
        throw Bad{where + ": \"" + key + "\" must be a finite number"};
    return static_cast<float>(it->value.GetDouble());
}

// Null means the key is absent, which callers treat as an empty list. The pointer refers into the
// document, so it must not outlive it. The text in where is put directly before the key, so
// callers include their own separator.
const rapidjson::Value* list(const rapidjson::Value& o, const char* key, const std::string& where) {
    auto it = o.FindMember(key);
    if (it == o.MemberEnd()) return nullptr;
    if (!it->value.IsArray()) throw Bad{where + "\"" + key + "\" must be a list"};
    return &it->value;
}

// Messages use the zero-based index until the path has been checked, and the path after that.
SoundEventInfo event(const rapidjson::Value& v, size_t index) {
    const std::string where = "event " + std::to_string(index);
    if (!v.IsObject()) throw Bad{where + " must be an object"};
    auto path = v.FindMember("path");
    if (path == v.MemberEnd()) throw Bad{where + " has no \"path\""};
    SoundEventInfo e;
    e.path = text(path->value, where + " path", "event:/");
    const std::string named = "event \"" + e.path + "\"";
    if (auto it = v.FindMember("length"); it != v.MemberEnd()) {
        // Milliseconds, 0 for a sound that plays until it is stopped.
        if (!it->value.IsUint()) throw Bad{named + ": \"length\" must be a whole number of milliseconds"};
        e.lengthMs = it->value.GetUint();
    }
    if (const rapidjson::Value* params = list(v, "parameters", named + ": ")) {
        if (params->Size() > SoundBankFormat::kMaxParameters)
            throw Bad{named + " has more than " + std::to_string(SoundBankFormat::kMaxParameters) +
                      " parameters"};
        // The set belongs to one event, so different events may use the same parameter name.
        std::set<std::string> names;
        for (const auto& p : params->GetArray()) {
            if (!p.IsObject() || !p.HasMember("name")) throw Bad{named + ": a parameter needs a \"name\""};
            SoundParameterInfo info;
            info.name = text(p["name"], named + " parameter name", nullptr);
            const std::string pw = named + " parameter \"" + info.name + "\"";
            if (!names.insert(info.name).second) throw Bad{pw + " is listed twice"};
            info.minimum = number(p, "min", 0.0f, pw);
            info.maximum = number(p, "max", 1.0f, pw);
            // The fallback is the minimum just read: min 2 and max 5 without a default start at 2.
            // A lone "min" of 3 fails the next check, because max is then 1.
            info.initial = number(p, "default", info.minimum, pw);
            if (info.minimum > info.maximum) throw Bad{pw + ": \"min\" is above \"max\""};
            e.parameters.push_back(std::move(info));
        }
    }
    return e;
}

// Reads the bus and VCA lists. An absent list is empty, order is kept, and duplicates are found by
// exact bytes, so paths differing only in case are distinct.
std::vector<std::string> paths(const rapidjson::Value& doc, const char* key, const char* prefix) {
    std::vector<std::string> out;
    const rapidjson::Value* l = list(doc, key, "");
    if (!l) return out;
    if (l->Size() > std::numeric_limits<uint16_t>::max()) throw Bad{std::string("more than 65,535 ") + key};
    std::set<std::string> seen;
    for (const auto& v : l->GetArray()) {
        std::string p = text(v, std::string(key) + " entry", prefix);
        if (!seen.insert(p).second) throw Bad{"\"" + p + "\" is listed twice"};
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

bool SoundBankSource::encode(const rapidjson::Value& doc, std::string& out, std::string* error) {
    try {
        if (!doc.IsObject()) throw Bad{"a sound bank description must be a JSON object"};
        SoundBankData bank;
        if (const rapidjson::Value* events = list(doc, "events", "")) {
            if (events->Size() > SoundBankFormat::kMaxEvents)
                throw Bad{"more than " + std::to_string(SoundBankFormat::kMaxEvents) + " events"};
            std::set<std::string> seen;
            for (rapidjson::SizeType i = 0; i < events->Size(); ++i) {
                SoundEventInfo e = event((*events)[i], i);
                if (!seen.insert(e.path).second) throw Bad{"event \"" + e.path + "\" is listed twice"};
                bank.events.push_back(std::move(e));
            }
        }
        bank.buses = paths(doc, "buses", "bus:/");
        bank.vcas = paths(doc, "vcas", "vca:/");
        std::string bytes = SoundBankFormat::Write(bank);
        // The audio system's own reader has the last word: a bank it would refuse is never packed.
        std::string why;
        if (!SoundBankFormat::Parse(bytes, &why)) throw Bad{"the written bank does not read back: " + why};
        out = std::move(bytes);
        return true;
    } catch (const Bad& b) {
        if (error) *error = b.why;
        return false;
    }
}
