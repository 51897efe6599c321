/*
 * Static helpers for text encoding, hashing, compression, byte scrambling and small value
 * conversions. Encode and Decode carry UTF-8 text into another encoding and back, replacing what
 * does not fit instead of failing. Zip, ZipWithMP and DecompressBytes work on raw deflate data
 * through Deflate and Inflate, while UnZipCompression goes to XFILE::CXfile. Failure rules differ
 * by call: some throw, some hand back their input, and others report through a flag or nullopt.
 * EncryptionData and DecryptionData share one layout, so they have to change together.
 */
#include "core/Tool.h"

#include <nettle/md5.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/CoreSettings.h"
#include "core/TextEncoding.h"
#include "engine/EngineLog.h"
#include "model_format/Xfile.h"

namespace {

// Inflated output of outside data is capped so a hostile stream cannot take all memory.
constexpr size_t kMaxInflatedBytes = size_t{1} << 30;

// Values without a case of their own, UTF8 included, fall to "UTF-8".
const char* CodePage(ToolEncoding e) {
    switch (e) {
        case ToolEncoding::GB2312:
            return "CP936";
        case ToolEncoding::ASCII:
            return "ASCII";
        case ToolEncoding::Unicode:
            return "UTF-16LE";
        default:
            return "UTF-8";
    }
}

// Encodes UTF-8 text into `e`; characters the code page cannot hold become "?".
std::string Encode(std::string_view utf8, ToolEncoding e) {
    if (e == ToolEncoding::UTF8) return std::string(utf8);
    if (e == ToolEncoding::Unicode) {
        // Units are written low byte first whatever the host's byte order, with no byte order
        // mark: U+4E2D becomes 2D 4E.
        std::u16string u = TextEncoding::Utf8ToUtf16(utf8);
        std::string out(u.size() * 2, '\0');
        for (size_t i = 0; i < u.size(); ++i) {
            out[2 * i] = static_cast<char>(u[i] & 0xFF);
            out[2 * i + 1] = static_cast<char>(u[i] >> 8);
        }
        return out;
    }
    return TextEncoding::ConvertSubstitute(utf8, "UTF-8", CodePage(e), "?");
}

// Decodes bytes of `e` into UTF-8; bytes that form no character become "?" (U+FFFD for UTF-8
// and UTF-16, as their decoders do).
std::string Decode(std::string_view bytes, ToolEncoding e) {
    if (e == ToolEncoding::Unicode) {
        // The division leaves out an odd last byte, which becomes one U+FFFD after the loop.
        std::u16string u(bytes.size() / 2, u'\0');
        for (size_t i = 0; i < u.size(); ++i)
            u[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        std::string out = TextEncoding::Utf16ToUtf8(u);
        if (bytes.size() % 2) out += "\xEF\xBF\xBD";
        return out;
    }
    // The trip through UTF-16 replaces malformed bytes with U+FFFD and gives valid text back
    // unchanged.
    if (e == ToolEncoding::UTF8) return TextEncoding::Utf16ToUtf8(TextEncoding::Utf8ToUtf16(bytes));
    return TextEncoding::ConvertSubstitute(bytes, CodePage(e), "UTF-8", "?");
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through as they are.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string HexOf(const uint8_t* d, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        // The high nibble comes first: 0x3A becomes "3a".
        out[2 * i] = digits[d[i] >> 4];
        out[2 * i + 1] = digits[d[i] & 15];
    }
    return out;
}

std::string FileMD5(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + fileName);
    md5_ctx ctx;
    md5_init(&ctx);
    std::vector<char> buf(1 << 16);
    // The last read normally comes up short and sets the fail state, yet gcount still reports its
    // bytes, so they are hashed before the loop test ends the loop.
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        std::streamsize got = in.gcount();
        if (got > 0) md5_update(&ctx, static_cast<size_t>(got), reinterpret_cast<const uint8_t*>(buf.data()));
    }
    // Reaching the end of the file also stops the loop; bad() singles out a real read error, which
    // must not produce the digest of a partial file.
    if (in.bad()) throw std::runtime_error("read failed: " + fileName);
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, MD5_DIGEST_SIZE, digest);
    return HexOf(digest, MD5_DIGEST_SIZE);
}

// Inflates a raw deflate stream, feeding it in pieces of at most `piece` bytes. Output goes
// through a small cache-warm scratch block and is appended to a reserved (untouched, so not yet
// resident) buffer: no zero-filling of memory the stream may never use.
Tool::Bytes Inflate(const uint8_t* data, size_t size, size_t piece) {
    z_stream zs{};
    // Negative window bits select raw deflate, without zlib header or checksum. Deflate uses the
    // same value, and the two must agree.
    if (inflateInit2(&zs, -15) != Z_OK) throw std::runtime_error("inflate: init failed");
    // Frees zlib's state on the normal return and on the throws below.
    struct End {
        z_stream* z;
        ~End() { inflateEnd(z); }
    } end{&zs};
    Tool::Bytes out;
    // Reserves four times the input plus 4096, so 1000 bytes reserve 8096. Testing the size before
    // multiplying keeps size * 4 from overflowing, and the reservation stays within the cap.
    out.reserve(
        std::min(kMaxInflatedBytes, size > kMaxInflatedBytes / 4 ? kMaxInflatedBytes : size * 4 + 4096));
    std::vector<uint8_t> scratch(256 * 1024);
    size_t fed = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (zs.avail_in == 0) {
            if (fed >= size) break;
            size_t n = std::min({piece, size - fed, size_t{1} << 30});
            zs.next_in = const_cast<Bytef*>(data + fed);
            zs.avail_in = static_cast<uInt>(n);
            fed += n;
        }
        zs.next_out = scratch.data();
        zs.avail_out = static_cast<uInt>(scratch.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
            throw std::runtime_error(std::string("inflate: ") + (zs.msg ? zs.msg : "malformed stream"));
        const size_t got = scratch.size() - zs.avail_out;
        // Checked before the append, so the output never grows past the cap.
        if (out.size() + got > kMaxInflatedBytes) throw std::runtime_error("inflate: output too large");
        out.insert(out.end(), scratch.data(), scratch.data() + got);
        if (rc == Z_BUF_ERROR && got == 0 && zs.avail_in == 0 && fed >= size) break;
    }
    if (rc != Z_STREAM_END) throw std::runtime_error("inflate: stream ends early");
    return out;
}

Tool::Bytes Deflate(const uint8_t* data, size_t size) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate: init failed");
    // deflateBound returns the worst-case size for these settings, so a single Z_FINISH call can
    // complete the stream without growing the buffer.
    Tool::Bytes out(deflateBound(&zs, static_cast<uLong>(size)));
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    size_t n = out.size() - zs.avail_out;
    // The state is released before the result is tested, so the throw below does not leak it.
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    out.resize(n);
    return out;
}

}  // namespace

int64_t Tool::GetMillisTime() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Tool::MD5Hex(std::string_view bytes) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, MD5_DIGEST_SIZE, digest);
    return HexOf(digest, MD5_DIGEST_SIZE);
}

// Throws on failure, with a fixed prefix before the reason; GetFileMD5Info reports through bOk
// instead.
std::string Tool::GetMD5HashFromFile(const std::string& fileName) {
    try {
        return FileMD5(fileName);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("GetMD5HashFromFile() fail,error:") + e.what());
    }
}

// Both outputs are reset first, so a file that cannot be opened or read leaves bOk false and
// strmd5 empty. The probe lets a missing file return without raising an exception.
void Tool::GetFileMD5Info(const std::string& fileName, bool& bOk, std::string& strmd5) {
    bOk = false;
    strmd5.clear();
    try {
        std::ifstream probe(fileName, std::ios::binary);
        if (!probe) return;
        probe.close();
        strmd5 = FileMD5(fileName);
        bOk = true;
    } catch (...) {
        strmd5.clear();
        bOk = false;
    }
}

std::string Tool::GetStringR(std::string_view text, ToolEncoding encoding) {
    std::string bytes = Encode(text, encoding);
    size_t zero = bytes.find('\0');
    // With no zero byte the original text is returned, not the encoded copy, so characters the
    // code page lacks survive. Once a zero is found, the part before it goes through the code page
    // and such characters become "?".
    if (zero == std::string::npos) return std::string(text);
    return Decode(std::string_view(bytes).substr(0, zero), encoding);
}

// Decodes up to the first zero byte, or the whole array when there is none.
std::string Tool::GetStringR(const Bytes& bytes, ToolEncoding encoding) {
    std::string_view v(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t zero = v.find('\0');
    return Decode(zero == std::string_view::npos ? v : v.substr(0, zero), encoding);
}

// The result is still UTF-8: the text goes into CP936 and back, which turns characters that code
// page cannot hold into "?".
std::string Tool::TryUTF8ToGB2312(std::string_view str) {
    if (str.empty()) return std::string(str);
    try {
        return Decode(Encode(str, ToolEncoding::GB2312), ToolEncoding::GB2312);
    } catch (...) {
        return std::string(str);
    }
}

std::string Tool::TryGB2312ToUTF8(std::string_view str) {
    return TryUTF8ToGB2312(str);
}

// Ordinal compares exact bytes; any other value ignores the case of ASCII letters only. An empty
// dest is found in every source either way.
bool Tool::Contains(std::string_view source, std::string_view dest, StringComparison comparison) {
    if (comparison == StringComparison::Ordinal) return source.find(dest) != std::string_view::npos;
    if (dest.empty()) return true;
    if (dest.size() > source.size()) return false;
    for (size_t i = 0; i + dest.size() <= source.size(); ++i) {
        size_t k = 0;
        while (k < dest.size() && Lower(source[i + k]) == Lower(dest[k])) ++k;
        if (k == dest.size()) return true;
    }
    return false;
}

// Symmetric: true when either string is a prefix of the other. "ab" and "abc" match in both
// orders, and an empty string matches anything.
bool Tool::StringStartWith(std::string_view str, std::string_view par) {
    std::string_view shorter = str.size() <= par.size() ? str : par;
    std::string_view longer = str.size() <= par.size() ? par : str;
    return longer.substr(0, shorter.size()) == shorter;
}

// Symmetric like StringStartWith, but aligned at the end: "bc" and "abc" match in both orders.
bool Tool::StringEndsWith(std::string_view str, std::string_view par) {
    std::string_view shorter = str.size() <= par.size() ? str : par;
    std::string_view longer = str.size() <= par.size() ? par : str;
    return longer.substr(longer.size() - shorter.size()) == shorter;
}

std::string Tool::SizeFormatNum2String(int64_t size) {
    float q;
    const char* suffix;
    if (size >= GSize) {
        q = static_cast<float>(size) / static_cast<float>(GSize);
        suffix = "GB";
    } else if (size >= MSize) {
        q = static_cast<float>(size) / static_cast<float>(MSize);
        suffix = "MB";
    } else {
        // Takes whatever the larger units leave, zero and negative sizes included: 0 gives
        // "0.00KB" and -512 gives "-0.50KB".
        q = static_cast<float>(size) / 1024.0f;
        suffix = "KB";
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f%s", static_cast<double>(q), suffix);
    return buf;
}

// Skips headerSize bytes and inflates the rest, so a header of 3 reads back what ZipWithMP writes.
// A header as long as the data leaves an empty stream, which Inflate rejects with an exception.
Tool::Bytes Tool::DecompressBytes(const Bytes& sourceByte, int32_t headerSize) {
    if (headerSize < 0 || static_cast<size_t>(headerSize) > sourceByte.size())
        throw std::runtime_error("DecompressBytes: header beyond the data");
    return Inflate(sourceByte.data() + headerSize, sourceByte.size() - static_cast<size_t>(headerSize),
                   1u << 20);
}

// A failure returns the input unchanged, so the call itself does not tell the caller that nothing
// was unpacked. Only offset is checked here; length is passed on as given.
Tool::Bytes Tool::UnZipCompression(const Bytes& byteArray, int32_t offset, int32_t length) {
    try {
        if (offset < 0 || static_cast<size_t>(offset) > byteArray.size())
            throw std::runtime_error("UnZipCompression: bad range");
        return XFILE::CXfile::UnZipData(byteArray, static_cast<uint32_t>(offset), length);
    } catch (...) {
        return byteArray;
    }
}

// The result carries no header, and a failure returns the uncompressed input.
Tool::Bytes Tool::Zip(const Bytes& byteArray) {
    try {
        return Deflate(byteArray.data(), byteArray.size());
    } catch (...) {
        return byteArray;
    }
}

// Puts a three-byte header before the deflated data. Failure gives nullopt, so plain input is not
// mistaken for packed data as it could be with Zip.
std::optional<Tool::Bytes> Tool::ZipWithMP(const Bytes& byteArray) {
    try {
        Bytes z = Deflate(byteArray.data(), byteArray.size());
        Bytes out{0x4D, 0x50, 0x3A};
        out.insert(out.end(), z.begin(), z.end());
        return out;
    } catch (...) {
        return std::nullopt;
    }
}

Tool::Bytes Tool::ProtoBuf_Serializer(const google::protobuf::MessageLite& data) {
    // Required fields are checked first so that the exception can name the missing ones; the
    // partial serializer then does not check them again.
    if (!data.IsInitialized())
        throw std::runtime_error("ProtoBuf_Serializer: " + data.GetTypeName() +
                                 " lacks required fields: " + data.InitializationErrorString());
    Bytes out(data.ByteSizeLong());
    if (!data.SerializePartialToArray(out.data(), static_cast<int>(out.size())))
        throw std::runtime_error("ProtoBuf_Serializer: encoding failed");
    return out;
}

void Tool::JsonError(const char* prefix, std::string_view reason) {
    EngineLog::error(std::string(prefix) + std::string(reason));
}

bool Tool::IsScrambled(const uint8_t* data, size_t size) {
    // The size test comes first, so short buffers are never read past their end.
    return size >= 3 && data[0] == 0x4E && data[1] == 0x50 && data[2] == 0x3A;
}

Tool::Bytes Tool::EncryptionData(const Bytes& sourceData) {
    // Data that already carries the mark is returned as it is, so a second call adds no second
    // layer. Plain data that happens to begin with the same three bytes is also left alone.
    if (sourceData.empty() || IsScrambled(sourceData.data(), sourceData.size())) return sourceData;
    const std::string& key = CoreSettings::ScriptScrambleKey();
    Bytes out(sourceData.size() + 3);
    out[0] = 0x4E;
    out[1] = 0x50;
    out[2] = 0x3A;
    // The key index counts payload bytes, not the mark, and repeats after 32: byte 33 uses key[1].
    // The key must therefore supply indexes 0 to 31.
    for (size_t i = 0; i < sourceData.size(); ++i)
        out[i + 3] = static_cast<uint8_t>(sourceData[i] ^ static_cast<uint8_t>(key[i % 32]));
    return out;
}

Tool::Bytes Tool::DecryptionData(const Bytes& sourceData) {
    // Unmarked data passes through unchanged, and so does a buffer holding nothing but the mark.
    if (sourceData.size() <= 3 || !IsScrambled(sourceData.data(), sourceData.size())) return sourceData;
    const std::string& key = CoreSettings::ScriptScrambleKey();
    Bytes out(sourceData.size() - 3);
    // XOR with the same key byte undoes itself, provided i starts at the first byte after the
    // mark, as in EncryptionData.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(sourceData[i + 3] ^ static_cast<uint8_t>(key[i % 32]));
    return out;
}

// Uses only the low 16 bits of id. When they are at most 60000 and IsHero rejects them, neither
// output is written, so the caller has to set both beforehand.
void Tool::ComputeHeroSkinID(int32_t id, int32_t& heroid, int32_t& skinid) {
    const int32_t low = id & 0xFFFF;
    if (low <= 60000) {
        if (IsHero(low)) {
            heroid = low;
            skinid = 0;
        }
        return;
    }
    // 60123 gives hero 12 and skin 4. One is added to the last digit because skin 0 is what the
    // branch above reports for a bare hero id.
    heroid = (low - 60000) / 10;
    skinid = low % 10 + 1;
}

// Red sits in the lowest byte and alpha in the highest. Each is scaled by about 1/255, so
// 0x80FF0000 gives blue near 1 and, with covAlpha, alpha near 0.5; without covAlpha alpha is 1.
Color Tool::GetColor(uint32_t uColor, bool covAlpha) {
    constexpr float k = 0.003921569f;
    Color c;
    c.r = static_cast<float>(uColor & 0xFF) * k;
    c.g = static_cast<float>((uColor >> 8) & 0xFF) * k;
    c.b = static_cast<float>((uColor >> 16) & 0xFF) * k;
    c.a = covAlpha ? static_cast<float>((uColor >> 24) & 0xFF) * k : 1.0f;
    return c;
}

// Returns a reference to one static object that the next call overwrites, so copy the parts before
// calling again. 0x00010002 gives HighPart 1 and LowPart 2.
CustomHLPart& Tool::Script_Util_HighLowValue(uint32_t uval) {
    static CustomHLPart part;
    part.HighPart = static_cast<uint16_t>(uval >> 16);
    part.LowPart = static_cast<uint16_t>(uval & 0xFFFF);
    return part;
}
