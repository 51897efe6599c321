// UITools: time, text, number bases.
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "core/GlobalData.h"
#include "core/Logger.h"
#include "core/TextEncoding.h"
#include "core/Tool.h"
#include "engine/Font.h"
#include "engine/MathUtil.h"
#include "engine/Text.h"
#include "ui/UITools.h"

namespace {

// Counts UTF-16 units, not code points, with two for each unit isChinese accepts and one for the
// rest. Two Latin letters and one such unit give 1 + 1 + 2 = 4; an empty text gives 0.
int weighted(std::u16string_view s) {
    int n = 0;
    for (char16_t c : s) n += UITools::isChinese(c) ? 2 : 1;
    return n;
}

// The first digit of each run of ten decimal digits in the Basic Multilingual Plane.
constexpr char16_t kDigitRuns[] = {
    0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
    0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50,
    0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10};

// Tests one UTF-16 unit against the run starts. Digits beyond the Basic Multilingual Plane arrive
// as surrogate halves, which lie in no run, so they do not count as digits.
bool isDecimalDigit(char16_t c) {
    for (char16_t first : kDigitRuns)
        if (c >= first && c < first + 10) return true;
    return false;
}

// The sign is set aside before padding, so -5 becomes "-05" and not "-5". Longer numbers are never
// cut: 123 stays "123".
std::string d2(int64_t v) {
    std::string s = std::to_string(v < 0 ? -v : v);
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    return v < 0 ? "-" + s : s;
}

// std::tm counts years from 1900 and months from 0, while UIDateTime holds the calendar numbers.
// wallSeconds applies the opposite shifts, so the two must change together.
UIDateTime fromTm(const std::tm& t) {
    return UIDateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// Seconds of a wall-clock date counted as if it were UTC (differences of two are wall-clock spans).
int64_t wallSeconds(const UIDateTime& d) {
    std::tm t{};
    t.tm_year = d.year - 1900;
    t.tm_mon = d.month - 1;
    t.tm_mday = d.day;
    t.tm_hour = d.hour;
    t.tm_min = d.minute;
    t.tm_sec = d.second;
    // timegm ignores the local zone, and it carries fields that are out of range: month 13 becomes
    // January of the next year.
    return static_cast<int64_t>(timegm(&t));
}

// The local wall clock at Unix time 0, so it carries the zone's offset: 08:00 on 1 January 1970
// where the zone was eight hours ahead of UTC. GetTime and ConvertDateTimeInt both measure from
// it.
UIDateTime localEpoch() {
    const std::time_t zero = 0;
    std::tm t{};
    localtime_r(&zero, &t);
    return fromTm(t);
}

}  // namespace

// --- time

UIDateTime UITools::GetTime(const std::string& timeStamp) {
    char* end = nullptr;
    // strtoll sets errno only on failure and never clears it, so an old value would make a good
    // number look out of range.
    errno = 0;
    const long long secs = std::strtoll(timeStamp.c_str(), &end, 10);
    // An empty text needs its own test, because strtoll then leaves end on the terminator just as
    // after a full parse. Any character left over, as in "12a", is refused too.
    if (timeStamp.empty() || errno != 0 || (end && *end != '\0')) {
        Logger::LogError("UITools.GetTime: \"" + timeStamp + "\" is no whole number of seconds; 0 is used");
        // "0" always parses, so this call goes only one level deep.
        return GetTime("0");
    }
    const UIDateTime epoch = localEpoch();
    // The local epoch's wall clock plus the seconds, less eight hours, read back as a date.
    const std::time_t wall = static_cast<std::time_t>(wallSeconds(epoch) + secs - 8 * 3600);
    std::tm t{};
    // The zone's offset is already in the sum, so the date is read back with gmtime_r; localtime_r
    // would add it a second time. With a local epoch of 08:00 the 28800 seconds cancel the eight
    // hours, and "60" gives 00:01:00 on 1 January 1970.
    gmtime_r(&wall, &t);
    return fromTm(t);
}

int UITools::ConvertDateTimeInt(const UIDateTime& time) {
    // Both sides are wall-clock counts, so the zone's offset at the epoch cancels: with a local
    // epoch of 08:00, the date 1970-01-01 08:01:00 gives 60. Daylight saving is not taken out, so
    // an hour of it in the given date counts as 3600 more seconds.
    return MathUtil::toInt32(static_cast<double>(wallSeconds(time) - wallSeconds(localEpoch())));
}

std::string UITools::SecondToString(double t, bool isengils) {
    // Each part is truncated after the larger ones are taken off, so fractions of a second are
    // dropped: 3725.9 gives h = 1, m = 2 and s = 5, shown as "01:02:05" or "1时2分5秒".
    const int64_t h = MathUtil::toInt64(std::trunc(t / 60 / 60));
    const int64_t m = MathUtil::toInt64(std::trunc((t - static_cast<double>(h) * 3600) / 60));
    const int64_t s =
        MathUtil::toInt64(std::trunc(t - static_cast<double>(m) * 60 - static_cast<double>(h) * 3600));
    // This buffer is shared through GlobalData, so whatever another user left in it is lost here.
    // The caller gets a copy, which later calls do not change.
    std::string& sb = GlobalData::Instance()->StringBuilder;
    sb.clear();
    if (isengils) {
        if (h != 0) sb += d2(h) + ":";
        // Minutes are written whenever hours are, even at zero, so that the places stay readable:
        // 3605 gives "01:00:05", while 5 gives just "05".
        if (h != 0 || m != 0) sb += d2(m) + ":";
        if (s >= 0) sb += d2(s);
    } else {
        // In this form zero parts are left out altogether: 3605 gives "1时5秒", and 0 gives an empty
        // string.
        if (h != 0) sb += std::to_string(h) + "时";
        if (m != 0) sb += std::to_string(m) + "分";
        if (s != 0) sb += std::to_string(s) + "秒";
    }
    return sb;
}

double UITools::PrintCodeRunTime(const std::function<void()>& action) {
    // steady_clock never steps back when the system time is changed, so the span in seconds cannot
    // be negative. An empty function is simply not called.
    const auto start = std::chrono::steady_clock::now();
    if (action) action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// --- text

int UITools::GetStringLength(std::string_view str) {
    return weighted(TextEncoding::Utf8ToUtf16(str));
}

int UITools::GetStringLengthByGBStandard(std::string_view str) {
    // The same count as GetStringLength; a change to weighted reaches both.
    return weighted(TextEncoding::Utf8ToUtf16(str));
}

// Returns the longest beginning whose weight, counted as in weighted, does not exceed length. With
// length 3 and two units of weight 2, the second would make 4, so only the first is kept. A length
// of zero or less gives an empty string.
std::string UITools::GetSubString(std::string_view str, int length) {
    const std::u16string s = TextEncoding::Utf8ToUtf16(str);
    int n = 0;
    size_t i = 0;
    for (; i < s.size(); ++i) {
        const int w = isChinese(s[i]) ? 2 : 1;
        if (n + w > length) break;
        n += w;
    }
    return TextEncoding::Utf16ToUtf8(std::u16string_view(s).substr(0, i));
}

int UITools::GetCharacterLimitGB(std::string_view str, int limitLength) {
    const std::u16string s = TextEncoding::Utf8ToUtf16(str);
    // Below the limit the limit itself is the answer; from the limit on it is the number of UTF-16
    // units. With a limit of 10, three units of weight 1 give 10, while six of weight 2 weigh 12
    // and give 6.
    return weighted(s) < limitLength ? limitLength : static_cast<int>(s.size());
}

bool UITools::CheckStringIsNumber(std::string_view numStr) {
    std::u16string s = TextEncoding::Utf8ToUtf16(numStr);
    // One closing newline is tolerated: "12\n" passes, but "\n" alone and "12\n\n" do not. Signs
    // and decimal points fail as well.
    if (!s.empty() && s.back() == u'\n') s.pop_back();
    if (s.empty()) return false;
    for (char16_t c : s)
        if (!isDecimalDigit(c)) return false;
    return true;
}

// Passes only if each UTF-16 unit is allowed; unusedstr receives the refused ones in their order,
// repeats included. An empty text passes.
bool UITools::JudgeAllowWords(std::string_view text, std::string& unusedstr) {
    unusedstr.clear();
    const std::u16string allowed = TextEncoding::Utf8ToUtf16(AllowWords);
    std::u16string unused;
    bool ok = true;
    for (char16_t c : TextEncoding::Utf8ToUtf16(text)) {
        // The first and last ranges meet at 0x4E00 and together cover 0x0800 to 0x9FA5 without a
        // gap. Surrogate halves lie above that, so they pass only if AllowWords holds them.
        const bool plain = (c >= 0x4E00 && c <= 0x9FA5) || (c >= u'a' && c <= u'z') ||
                           (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           (c >= 0x0800 && c <= 0x4E00);
        if (plain || allowed.find(c) != std::u16string::npos) continue;
        unused.push_back(c);
        ok = false;
    }
    unusedstr = TextEncoding::Utf16ToUtf8(unused);
    return ok;
}

// The text is not looked at. The result is emptied so that nothing from an earlier call is left in
// it, and the answer is always false.
bool UITools::JudgeForbiddenWords(std::string_view, std::string& result) {
    result.clear();
    return false;
}

bool UITools::JudgeForbiddenWords(std::string_view, std::vector<std::string>& result) {
    result.clear();
    return false;
}

// No word list here either: the text comes back as it is, never lost.
std::string UITools::FilterForbiddenWords(std::string_view text) {
    return std::string(text);
}

std::string UITools::CreateMD5Hash(std::string_view input) {
    // ASCII: every character outside it becomes '?'.
    const std::u16string s = TextEncoding::Utf8ToUtf16(input);
    std::string ascii;
    ascii.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        // A surrogate pair is one character, so its second half is skipped and the pair yields a
        // single '?'. Without this the hashed text would be one byte longer for each pair.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ++i;
        ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return Tool::MD5Hex(ascii);
}

float UITools::GetCharacterInfo(Text* text) {
    if (!text) {
        Logger::LogError("GetCharacterInfo: targettext: font:null  fontsize:0");
        return 0.0f;
    }
    return GetCharacterInfo(text->text(), text->font(), text->fontSize());
}

float UITools::GetCharacterInfo(std::string_view targettext, Font* font, int fontsize) {
    float sum = 0.0f;
    if (!font) {
        Logger::LogError("GetCharacterInfo: targettext:" + std::string(targettext) +
                         " font:null  fontsize:" + std::to_string(fontsize));
        return sum;
    }
    for (char16_t c : TextEncoding::Utf8ToUtf16(targettext)) {
        float adv = 0.0f;
        // A character for which the font reports no advance adds nothing. The sum is the width of
        // one unbroken row: neither wrapping nor kerning enters it.
        if (font->characterAdvance(c, static_cast<float>(fontsize), adv)) sum += adv;
    }
    return sum;
}

std::string UITools::NumberToChar(int num) {
    // Only the low 16 bits count: 65 and 65601 both give "A". The step through uint32_t gives
    // negative numbers a defined bit pattern.
    const char16_t c = static_cast<char16_t>(static_cast<uint32_t>(num) & 0xFFFFu);
    return TextEncoding::Utf16ToUtf8(std::u16string_view(&c, 1));
}

// Drops everything shaped like a tag without checking its name: "<b>hi</b>" gives "hi", and "a < b
// <i>c" gives "a < b c". Working on bytes is enough, since '<' and '>' never occur inside a
// multi-byte UTF-8 character.
std::string UITools::GetUGUITextStr(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            out.push_back(text[i++]);
            continue;
        }
        // A tag runs to the next '>' with no other '<' or '>' inside; a '<' on the way starts anew.
        size_t j = i + 1;
        while (j < text.size() && text[j] != '>' && text[j] != '<') ++j;
        if (j < text.size() && text[j] == '>') {
            i = j + 1;
            continue;
        }
        // No tag was closed, so the run is plain text and is copied, '<' included. j is at least i
        // + 1, so the loop always moves on.
        out.append(text.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string UITools::ConvertH2X(int64_t value, int toBase) {
    if (toBase < 2 || toBase > 36) {
        Logger::LogError("UITools.ConvertH2X: base " + std::to_string(toBase) + " is outside 2 to 36");
        return {};
    }
    // The magnitude is taken in unsigned arithmetic because the lowest int64_t has no positive
    // counterpart. The sign itself is not written.
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits;
    // Remainders come lowest digit first, hence the reversed copy at the end: 10 in base 2 yields
    // 0, 1, 0, 1 and so "1010". 64 digits are enough for any value even in base 2. Zero never
    // enters the loop and gives an empty string.
    while (v > 0 && digits.size() < 64) {
        digits.push_back(rDigits[v % static_cast<uint64_t>(toBase)]);
        v /= static_cast<uint64_t>(toBase);
    }
    return std::string(digits.rbegin(), digits.rend());
}

int64_t UITools::ConvertX2H(std::string_view value, int fromBase) {
    if (fromBase < 2 || fromBase > 36) {
        Logger::LogError("UITools.ConvertX2H: base " + std::to_string(fromBase) + " is outside 2 to 36");
        return 0;
    }
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    if (value.empty()) return 0;
    // Only the first fromBase digits are valid, and a digit's index in this view is its value.
    const std::string_view valid(rDigits, static_cast<size_t>(fromBase));
    int64_t result = 0;
    // pos counts from the right and so is the digit's exponent: "101" in base 2 adds 1 * 1 and 1 *
    // 4 to give 5.
    for (size_t pos = 0; pos < value.size(); ++pos) {
        const char c =
            static_cast<char>(std::toupper(static_cast<unsigned char>(value[value.size() - 1 - pos])));
        const size_t digit = valid.find(c);
        if (digit == std::string_view::npos) {
            Logger::LogError("The argument \"" + std::string(1, c) + "\" is not in " +
                             std::to_string(fromBase) + " system.");
            // A refused character is skipped, but its place still counts, so the digits to its
            // left keep their exponents.
            continue;
        }
        // Zeros leave before the power is worked out, so a long row of leading zeros cannot trip
        // the overflow test.
        if (digit == 0) continue;
        const double power = std::pow(static_cast<double>(fromBase), static_cast<double>(pos));
        int64_t add = 0;
        // The limit lies just under 2^63 and is tested first, so the power fits an int64_t when it
        // is converted. The two builtins then catch a product or a sum that does not fit.
        if (power >= 9.2e18 ||
            __builtin_mul_overflow(static_cast<int64_t>(digit), MathUtil::toInt64(power), &add) ||
            __builtin_add_overflow(result, add, &result)) {
            Logger::LogError("UITools.ConvertX2H: \"" + std::string(value) + "\" in base " +
                             std::to_string(fromBase) + " does not fit in 64 bits; 0 is answered");
            return 0;
        }
    }
    return result;
}
