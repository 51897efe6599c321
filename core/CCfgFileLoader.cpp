/*
 * Parses INI-like text into named sections of key and value words, then answers typed look-ups
 * against one current section. LoadFileFromMemory rebuilds the sections and selects "main",
 * OpenSession moves the selection, and the getters go through GetWords to read it. Names match
 * without regard to ASCII case. The selection is held as a pointer into the section map, so
 * whatever replaces the map must also set the pointer again.
 */
#include "core/CCfgFileLoader.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "core/Logger.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Decimal integer with optional surrounding white space and one leading sign; no fraction.
template <class T>
T ParseInteger(std::string_view s) {
    s = Trim(s);
    bool neg = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    // Blank text and a lone sign both read as 0.
    if (s.empty()) return 0;
    uint64_t mag = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), mag);
    // The whole text must be digits: "12px" gives 0, not 12. A second sign, as in "+-5", fails
    // too, because from_chars takes no minus for an unsigned type.
    if (ec != std::errc() || p != s.data() + s.size()) return 0;
    if (neg) {
        // For int32_t the limit is 2147483648, one above the maximum, so the lowest value still
        // parses. For unsigned types it is 0, so "-1" is refused and reads as 0.
        const uint64_t limit =
            std::is_signed_v<T> ? static_cast<uint64_t>(std::numeric_limits<T>::max()) + 1 : 0;
        if (mag > limit) return 0;
        // Negates in unsigned arithmetic, since the magnitude of the lowest value does not fit the
        // signed type.
        return mag == 0 ? T{0} : static_cast<T>(0 - static_cast<std::make_unsigned_t<T>>(mag));
    }
    if (mag > static_cast<uint64_t>(std::numeric_limits<T>::max())) return 0;
    return static_cast<T>(mag);
}

// Decimal floating point: optional sign, digits with "." as the decimal point, optional exponent.
bool ParseFloat(std::string_view s, float& out) {
    s = Trim(s);
    // from_chars does not accept a leading plus, so it is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    for (char c : s) {
        bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!ok) return false;  // keeps "inf", "nan" and hexadecimal forms out
    }
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    out = v;
    return true;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Must fold case exactly as NameEqual does: names that compare equal, such as "Loop" and "loop",
// need the same hash or look-ups would miss them.
size_t CCfgFileLoader::NameHash::operator()(std::string_view s) const noexcept {
    // FNV-1a over the lower-cased bytes.
    uint64_t h = 14695981039346656037ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(LowerAscii(c));
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

bool CCfgFileLoader::NameEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return EqualsIgnoreCase(a, b);
}

// Copying m_current would leave it pointing into the other object's map, so the section is found
// again by name in the copied map. It stays null if no name is set or no such section exists.
CCfgFileLoader& CCfgFileLoader::operator=(const CCfgFileLoader& o) {
    if (this == &o) return *this;
    m_mapSession = o.m_mapSession;
    m_strCurrentSessionName = o.m_strCurrentSessionName;
    m_current = nullptr;
    if (m_strCurrentSessionName) {
        auto it = m_mapSession.find(*m_strCurrentSessionName);
        if (it != m_mapSession.end()) m_current = &it->second;
    }
    return *this;
}

// Drops everything loaded before, then reads line by line. Lines that do not parse are skipped,
// and the result is true whatever the text holds.
bool CCfgFileLoader::LoadFileFromMemory(std::string_view pbyBuffer, std::string_view _filepath) {
    m_mapSession.clear();
    m_current = nullptr;
    std::string current;
    m_strCurrentSessionName = current;

    // ASCII decode: every byte above 0x7F reads as "?".
    std::string text(pbyBuffer);
    for (char& c : text)
        if (static_cast<unsigned char>(c) > 0x7F) c = '?';

    size_t start = 0;
    std::string line;
    // CR and LF each end a line, so CRLF yields an extra empty line, which is skipped below. At
    // the last line start becomes size + 1, which ends the loop.
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        // Tabs are removed everywhere, even inside a value: "a", tab, "b" reads as "ab".
        line.clear();
        for (size_t i = start; i < end; ++i)
            if (text[i] != '\t') line += text[i];
        start = end + 1;

        std::string_view l = Trim(line);
        if (l.empty()) continue;
        if (l.front() == '[' && l.back() == ']' && l.size() >= 2) {
            current = Lower(l.substr(1, l.size() - 2));
            // A repeated header keeps the existing section, so its later keys are added to the
            // earlier ones.
            m_mapSession.try_emplace(current);
            continue;
        }
        // current is empty until the first header, so keys before it normally find no section and
        // are logged and dropped.
        auto sit = m_mapSession.find(current);
        if (sit == m_mapSession.end()) {
            Logger::LogError(std::string("CCfgFileLoader: key line outside any section") +
                             " _filepath:" + std::string(_filepath) + " m_strCurrentSessionName" + current);
            continue;
        }
        size_t eq = l.find('=');
        // A line needs exactly one "=": both "a" and "a=b=c" are skipped without a log entry.
        if (eq == std::string_view::npos || l.find('=', eq + 1) != std::string_view::npos) continue;
        std::string key = Lower(Trim(l.substr(0, eq)));
        std::string_view value = Trim(l.substr(eq + 1));
        auto& words = sit->second.m_MapWords;
        auto [it, inserted] = words.try_emplace(std::move(key), value);
        // For a repeated key the last value wins: "x=1" then "x=2" leaves "2".
        if (!inserted) {
            // Once an effect is set to loop for ever, later loop lines cannot undo it.
            if (it->first == "loop" && EqualsIgnoreCase(it->second, "forever")) continue;
            it->second.assign(value);
        }
    }
    // The name becomes "main" even when the text has no such section; the pointer is then null.
    m_strCurrentSessionName = "main";
    auto main = m_mapSession.find(std::string_view("main"));
    m_current = main == m_mapSession.end() ? nullptr : &main->second;
    return true;
}

// On failure the earlier selection stays in force.
bool CCfgFileLoader::OpenSession(std::string_view pszSessionName) {
    auto it = m_mapSession.find(pszSessionName);
    if (it == m_mapSession.end()) return false;
    m_strCurrentSessionName = it->first;  // the stored name is the lower-cased one
    m_current = &it->second;
    return true;
}

bool CCfgFileLoader::HasKey(std::string_view pszName) const {
    return GetWords(pszName) != nullptr;
}

// Null means no current section or no such key; a key with nothing after "=" gives an empty string
// instead. The pointer reaches into the map, so do not keep it across a load or an assignment.
const std::string* CCfgFileLoader::GetWords(std::string_view pszName) const {
    const Session* s = Current();
    if (!s) return nullptr;
    auto it = s->m_MapWords.find(pszName);
    return it == s->m_MapWords.end() ? nullptr : &it->second;
}

std::optional<std::string> CCfgFileLoader::GetStringValue(std::string_view pszName) const {
    const std::string* w = GetWords(pszName);
    if (!w) return std::nullopt;
    return Lower(*w);
}

// Throws on a missing key, leaving words untouched, where the one-argument form returns nullopt.
// Both lower-case the value.
bool CCfgFileLoader::GetStringValue(std::string_view pszName, std::string& words) const {
    const std::string* w = GetWords(pszName);
    if (!w) throw std::out_of_range("CCfgFileLoader: no key " + std::string(pszName));
    words = Lower(*w);
    return true;
}

// Keeps the value's case, unlike GetStringValue. A missing key and an empty value look the same
// here.
std::string CCfgFileLoader::GetStringValueF(std::string_view name) const {
    const std::string* w = GetWords(name);
    return w ? *w : std::string();
}

// Puts a space between the bytes of the value: "abc" becomes "a b c". The output is cleared first,
// so a missing key leaves it empty.
bool CCfgFileLoader::GetStringValueF(std::string_view name, std::string& value) const {
    const std::string* w = GetWords(name);
    value.clear();
    if (!w) return false;
    for (size_t i = 0; i < w->size(); ++i) {
        if (i > 0) value += ' ';
        value += (*w)[i];
    }
    return true;
}

int32_t CCfgFileLoader::GetIntValue(std::string_view pszName) const {
    const std::string* w = GetWords(pszName);
    return w ? ParseInteger<int32_t>(*w) : 0;
}

// "3000000000" fits here, while GetIntValue reads it as 0.
uint32_t CCfgFileLoader::GetUIntValue(std::string_view pszName) const {
    const std::string* w = GetWords(pszName);
    return w ? ParseInteger<uint32_t>(*w) : 0;
}

int64_t CCfgFileLoader::GetLongValue(std::string_view pszName) const {
    const std::string* w = GetWords(pszName);
    return w ? ParseInteger<int64_t>(*w) : 0;
}

float CCfgFileLoader::GetFloatValue(std::string_view pszName) const {
    const std::string* w = GetWords(pszName);
    if (!w || w->empty()) return 0;
    std::string_view v = *w;
    // Drops one trailing "f", so "1.5f" reads as 1.5; ParseFloat would refuse the letter.
    if (v.back() == 'f') v.remove_suffix(1);
    float out = 0;
    return ParseFloat(v, out) ? out : 0.0f;
}

// Only a non-zero integer counts as true: "1" and "-3" do, while the word "true" does not parse
// and gives false.
bool CCfgFileLoader::GetBoolValue(std::string_view name) const {
    return GetIntValue(name) != 0;
}
