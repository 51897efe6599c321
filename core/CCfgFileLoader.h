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
    // Section names and keys are stored lower-cased; these compare ASCII letters ignoring case,
    // so a lookup needs no lower-cased copy of the name (lookups allocate nothing).
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    template <class V>
    using NameMap = std::unordered_map<std::string, V, NameHash, NameEqual>;

    struct Session {
        NameMap<std::string> m_MapWords;
    };

    CCfgFileLoader() = default;
    // Copies point at their own sessions.
    CCfgFileLoader(const CCfgFileLoader& o) { *this = o; }
    CCfgFileLoader& operator=(const CCfgFileLoader& o);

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

    const NameMap<Session>& Sessions() const { return m_mapSession; }
    const std::optional<std::string>& CurrentSessionName() const { return m_strCurrentSessionName; }

private:
    const Session* Current() const { return m_current; }

    NameMap<Session> m_mapSession;
    std::optional<std::string> m_strCurrentSessionName;  // none before the first load
    const Session* m_current = nullptr;                  // the session of that name, when it exists
};
