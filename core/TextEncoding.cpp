/*
 * Strict text conversion over iconv: the public functions only choose the code page names and hand
 * the work to Run, which returns the whole converted text or nullopt. IconvHandle holds the
 * descriptor for the length of one call, so no conversion state is shared between calls.
 */
#include "core/TextEncoding.h"

#include <iconv.h>

#include <cerrno>

namespace TextEncoding {
namespace {

class IconvHandle {
public:
    // iconv_open takes the target first, the reverse of this constructor's order.
    IconvHandle(const char* from, const char* to) : cd_(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (ok()) iconv_close(cd_);
    }
    // A copy would close the same descriptor twice.
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Runs one conversion; nullopt on a bad or truncated sequence.
std::optional<std::string> Run(std::string_view input, const char* from, const char* to) {
    IconvHandle cd(from, to);
    if (!cd.ok()) return std::nullopt;
    std::string out;
    out.reserve(input.size() * 2 + 8);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buf[4096];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        size_t r = iconv(cd.get(), &in, &inLeft, &o, &oLeft);
        out.append(buf, o - buf);
        if (r != static_cast<size_t>(-1)) continue;
        // The block is full. iconv has already advanced in and inLeft, so the next round resumes
        // where this one stopped.
        if (errno == E2BIG) continue;
        return std::nullopt;  // EILSEQ or EINVAL (truncated)
    }
    // A null input makes iconv write any closing shift sequence a stateful target encoding needs.
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd.get(), nullptr, nullptr, &o, &oLeft);
    out.append(buf, o - buf);
    return out;
}

}  // namespace

std::optional<std::string> Convert(std::string_view input, const char* from, const char* to) {
    return Run(input, from, to);
}

std::optional<std::string> Gb2312ToUtf8(std::string_view gb) {
    return Run(gb, "CP936", "UTF-8");
}

std::optional<std::string> Utf8ToGb2312(std::string_view utf8) {
    return Run(utf8, "UTF-8", "CP936");
}

std::string Gb2312ToUtf8Lossy(std::string_view gb) {
    return ConvertSubstitute(gb, "CP936", "UTF-8", "\xEF\xBF\xBD");
}

}  // namespace TextEncoding
