// Text assets (bytes and their text) and data assets of the game's own types, loaded from bundles.
#pragma once

#include <string>
#include <string_view>

#include "engine/Object.h"

class TextAsset : public Object {
public:
    TextAsset(std::string name, std::string bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}
    const std::string& bytes() const { return bytes_; }
    // The bytes as UTF-8 text, without a leading byte-order mark.
    std::string_view text() const {
        std::string_view v = bytes_;
        if (v.size() >= 3 && v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
        return v;
    }

private:
    std::string bytes_;
};

// Bytes of a record type the game defines itself; the type name says how to read them.
class DataAsset : public TextAsset {
public:
    DataAsset(std::string name, std::string typeName, std::string bytes)
        : TextAsset(std::move(name), std::move(bytes)), typeName_(std::move(typeName)) {}
    const std::string& dataType() const { return typeName_; }

private:
    std::string typeName_;
};
