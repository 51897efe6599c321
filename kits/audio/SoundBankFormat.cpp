/*
 * Turns the bytes of a sound bank into a SoundBankData and back. Parse checks the magic and
 * version first, then walks the body once with a bounds-checked cursor. It gives back a bank only
 * when the fields pass their checks and the input is used up exactly; the first failure ends the
 * parse with its reason in *why. Write puts out the same fields in the same order, so a layout
 * change has to be made in both.
 */
#include "kits/audio/SoundBankFormat.h"

#include <cmath>
#include <cstring>
#include <set>

namespace {

// A cursor over borrowed bytes: it holds only a view, so the buffer must outlive it. at_ never
// passes the size, which keeps the subtraction size - at_ in the bounds checks from wrapping.
class Reader {
public:
    explicit Reader(std::string_view b) : b_(b) {}
    bool u16(uint16_t& v) { return raw(&v, 2); }
    bool u32(uint32_t& v) { return raw(&v, 4); }
    bool f32(float& v) { return raw(&v, 4); }
    bool text(std::string& s) {
        uint16_t n = 0;
        if (!u16(n) || n > SoundBankFormat::kMaxText || b_.size() - at_ < n) return false;
        s.assign(b_.substr(at_, n));
        at_ += n;
        return true;
    }
    bool atEnd() const { return at_ == b_.size(); }

private:
    bool raw(void* out, size_t n) {
        if (b_.size() - at_ < n) return false;
        // Little-endian on every target this builds for.
        std::memcpy(out, b_.data() + at_, n);
        at_ += n;
        return true;
    }
    std::string_view b_;
    size_t at_ = 0;
};

void put(std::string& o, const void* p, size_t n) {
    o.append(static_cast<const char*>(p), n);
}
void putU16(std::string& o, uint16_t v) {
    put(o, &v, 2);
}
void putU32(std::string& o, uint32_t v) {
    put(o, &v, 4);
}
void putF32(std::string& o, float v) {
    put(o, &v, 4);
}
void putText(std::string& o, const std::string& s) {
    putU16(o, static_cast<uint16_t>(s.size()));
    o += s;
}

// Accepts non-empty text without control bytes. The unsigned char matters: where char is signed,
// bytes from 0x80 up, as in UTF-8 names, would be negative and count as below 0x20.
bool plainText(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return !s.empty();
}

bool fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

std::optional<SoundBankData> SoundBankFormat::Parse(std::string_view bytes, std::string* why) {
    Reader r(bytes);
    // Eight bytes hold the magic and the version, so past this check neither substr can throw and
    // the version read can't fail.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        fail(why, "not a sound bank");
        return std::nullopt;
    }
    Reader head(bytes.substr(4));
    uint32_t version = 0;
    head.u32(version);
    if (version != kVersion) {
        fail(why, "sound bank version " + std::to_string(version) + " is not supported");
        return std::nullopt;
    }
    r = Reader(bytes.substr(8));
    SoundBankData bank;
    std::set<std::string> seen;
    uint32_t events = 0;
    if (!r.u32(events) || events > kMaxEvents) {
        fail(why, "bad event count");
        return std::nullopt;
    }
    for (uint32_t i = 0; i < events; ++i) {
        SoundEventInfo e;
        uint16_t params = 0;
        if (!r.text(e.path) || !r.u32(e.lengthMs) || !r.u16(params) || params > kMaxParameters) {
            fail(why, "event " + std::to_string(i) + " is cut short");
            return std::nullopt;
        }
        // rfind with position 0 matches only at the start, so it is a prefix test; insert gives
        // false in second for a path already listed in this bank.
        if (e.path.rfind("event:/", 0) != 0 || !plainText(e.path) || !seen.insert(e.path).second) {
            fail(why, "event " + std::to_string(i) + " has a bad or repeated path");
            return std::nullopt;
        }
        for (uint16_t k = 0; k < params; ++k) {
            SoundParameterInfo p;
            // The finite tests are needed beside the order test: a NaN makes minimum > maximum
            // false and would slip through. Equal bounds pass.
            if (!r.text(p.name) || !r.f32(p.minimum) || !r.f32(p.maximum) || !r.f32(p.initial) ||
                !plainText(p.name) || !std::isfinite(p.minimum) || !std::isfinite(p.maximum) ||
                !std::isfinite(p.initial) || p.minimum > p.maximum) {
                fail(why, "a parameter of event " + std::to_string(i) + " is bad");
                return std::nullopt;
            }
            e.parameters.push_back(std::move(p));
        }
        bank.events.push_back(std::move(e));
    }
    auto readPaths = [&](std::vector<std::string>& out, const char* prefix) {
        uint16_t n = 0;
        if (!r.u16(n)) return false;
        for (uint16_t i = 0; i < n; ++i) {
            std::string p;
            if (!r.text(p) || p.rfind(prefix, 0) != 0 || !plainText(p)) return false;
            out.push_back(std::move(p));
        }
        return true;
    };
    if (!readPaths(bank.buses, "bus:/") || !readPaths(bank.vcas, "vca:/")) {
        fail(why, "bad bus or VCA list");
        return std::nullopt;
    }
    if (!r.atEnd()) {
        fail(why, "bytes after the bank");
        return std::nullopt;
    }
    return bank;
}

// An empty bank comes to 16 bytes: magic 4, version 4, event count 4, bus count 2, VCA count 2.
// Staying within kMaxText, kMaxEvents and kMaxParameters is up to the caller; Parse refuses a bank
// beyond them.
std::string SoundBankFormat::Write(const SoundBankData& bank) {
    std::string o(kMagic, 4);
    putU32(o, kVersion);
    putU32(o, static_cast<uint32_t>(bank.events.size()));
    for (const auto& e : bank.events) {
        putText(o, e.path);
        putU32(o, e.lengthMs);
        putU16(o, static_cast<uint16_t>(e.parameters.size()));
        for (const auto& p : e.parameters) {
            putText(o, p.name);
            putF32(o, p.minimum);
            putF32(o, p.maximum);
            putF32(o, p.initial);
        }
    }
    putU16(o, static_cast<uint16_t>(bank.buses.size()));
    for (const auto& b : bank.buses) putText(o, b);
    putU16(o, static_cast<uint16_t>(bank.vcas.size()));
    for (const auto& v : bank.vcas) putText(o, v);
    return o;
}
