#pragma once
// Reader of the sectioned key=value text of the effect configuration files: sections in square
// brackets, keys compared in lower case, values kept as written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class CCfgFileLoader {
public:
    struct Session {
        std::unordered_map<std::string, std::string> m_MapWords;
    };

    // Parses the bytes, replacing anything loaded before; the current section is "main" after it.
    // `_filepath` serves only in error texts. Always true.
    bool LoadFileFromMemory(std::string_view pbyBuffer, std::string_view _filepath);

    bool OpenSession(std::string_view pszSessionName);
    bool HasKey(std::string_view pszName) const;

    // The stored value, case as written; null when the section or key is missing.
    const std::string* GetWords(std::string_view pszName) const;
    // The value lower-cased, or nullopt when missing.
    std::optional<std::string> GetStringValue(std::string_view pszName) const;
    // The lower-cased value; the key must exist (test HasKey first): throws std::out_of_range.
    bool GetStringValue(std::string_view pszName, std::string& words) const;
    // The value with its case kept, or the empty text when missing.
    std::string GetStringValueF(std::string_view name) const;
    // False and the empty text when missing; else the value with one space between every two
    // characters.
    bool GetStringValueF(std::string_view name, std::string& value) const;

    int32_t GetIntValue(std::string_view pszName) const;
    uint32_t GetUIntValue(std::string_view pszName) const;
    int64_t GetLongValue(std::string_view pszName) const;
    float GetFloatValue(std::string_view pszName) const;
    bool GetBoolValue(std::string_view name) const;

    const std::unordered_map<std::string, Session>& Sessions() const { return m_mapSession; }
    const std::optional<std::string>& CurrentSessionName() const { return m_strCurrentSessionName; }

private:
    const Session* Current() const;

    std::unordered_map<std::string, Session> m_mapSession;
    std::optional<std::string> m_strCurrentSessionName;  // none before the first load
};
