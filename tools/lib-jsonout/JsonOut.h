#pragma once
// The field writers the inspection tools share when they print a file as JSON.

#include <rapidjson/filewritestream.h>
#include <rapidjson/prettywriter.h>

#include <cstdint>
#include <string>

namespace ToolJson {

using Writer = rapidjson::PrettyWriter<rapidjson::FileWriteStream>;

class JsonOut {
public:
    explicit JsonOut(Writer& w) : w_(w) {}

    void Key(const char* k) { w_.Key(k); }
    // The shortest text that reads back as the same float; NaN and infinities, which JSON cannot
    // hold, as the strings "NaN", "Infinity" and "-Infinity", so nothing is lost.
    void Num(float v);
    void F(const char* k, float v) {
        Key(k);
        Num(v);
    }
    void U(const char* k, uint64_t v) {
        Key(k);
        w_.Uint64(v);
    }
    void I(const char* k, int64_t v) {
        Key(k);
        w_.Int64(v);
    }
    void B(const char* k, bool v) {
        Key(k);
        w_.Bool(v);
    }
    void Str(const std::string& s) { w_.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size())); }
    void Str(const char* k, const std::string& s) {
        Key(k);
        Str(s);
    }
    void Null(const char* k) {
        Key(k);
        w_.Null();
    }
    Writer& w() { return w_; }

private:
    Writer& w_;
};

}  // namespace ToolJson
