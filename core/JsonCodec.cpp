/*
 * Fills typed records straight from RapidJSON's SAX events and writes values back through its
 * writer. ReadInto parses a private copy of the text while Handler keeps a stack of open
 * containers; a value asks Target for its destination and goes to that type's TypeOps, whose
 * numeric conversions use the ScalarTo functions here. A value without a destination is skipped
 * together with everything nested in it. A callback that returns false stops the parse, and the
 * message kept in ReadContext is then preferred to the parser's own. Writer calls gather in one
 * buffer until Take hands it over.
 */
#include "core/JsonCodec.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace Json {

// The first message wins. The result is false in both cases, so a caller can return it directly to
// stop the parse. The key appended is the last one matched to a field, so "unexpected array" after
// key a becomes "unexpected array (key 'a')".
bool ReadContext::Fail(std::string message) {
    if (error_.empty()) {
        error_ = std::move(message);
        if (!lastKey.empty()) {
            error_ += " (key '";
            error_.append(lastKey.data(), lastKey.size());
            error_ += "')";
        }
    }
    return false;
}

bool ReadContext::TypeError(const char* typeName, const Scalar& s) {
    std::string v;
    switch (s.kind) {
        case Scalar::Null:
            v = "null";
            break;
        case Scalar::Bool:
            v = s.b ? "true" : "false";
            break;
        case Scalar::Int:
        case Scalar::Int64:
            v = std::to_string(s.i);
            break;
        case Scalar::Uint:
        case Scalar::Uint64:
            v = std::to_string(s.u);
            break;
        case Scalar::Double:
            v = std::to_string(s.d);
            break;
        case Scalar::String:
            v = "\"";
            // At most 64 bytes of the string are quoted, which bounds the message whatever the
            // input holds.
            v.append(s.s.substr(0, 64));
            v += "\"";
            break;
    }
    return Fail("Error converting value " + v + " to type '" + typeName + "'");
}

namespace detail {

// Range is tested before each cast, and out is written only once the value is known to be
// convertible.
bool ScalarToInt64(const Scalar& s, int64_t lo, int64_t hi, int64_t& out) {
    switch (s.kind) {
        case Scalar::Int:
        case Scalar::Int64:
            if (s.i < lo || s.i > hi) return false;
            out = s.i;
            return true;
        case Scalar::Uint:
        case Scalar::Uint64:
            // The sign of hi is tested first: cast to unsigned, a negative limit would turn into a
            // huge one and let large values through.
            if (hi < 0 || s.u > static_cast<uint64_t>(hi)) return false;
            out = static_cast<int64_t>(s.u);
            return true;
        case Scalar::Double:
            // A whole number written with a fraction part (1.0, as script encoders write floats)
            // still reads as an integer; anything else is an error.
            if (!std::isfinite(s.d) || std::trunc(s.d) != s.d) return false;
            // The negated INT64_MIN is exactly 2^63. INT64_MAX as a double rounds up to 2^63 too,
            // so the test against hi alone would admit 2^63, and the cast below would be undefined
            // for it.
            if (s.d < static_cast<double>(lo) || s.d >= -static_cast<double>(INT64_MIN) ||
                s.d > static_cast<double>(hi))
                return false;
            out = static_cast<int64_t>(s.d);
            // Checked again as integers, because lo and hi may have been rounded when compared as
            // doubles.
            return out >= lo && out <= hi;
        default:
            return false;
    }
}

bool ScalarToUint64(const Scalar& s, uint64_t hi, uint64_t& out) {
    switch (s.kind) {
        case Scalar::Int:
        case Scalar::Int64:
            if (s.i < 0 || static_cast<uint64_t>(s.i) > hi) return false;
            out = static_cast<uint64_t>(s.i);
            return true;
        case Scalar::Uint:
        case Scalar::Uint64:
            if (s.u > hi) return false;
            out = s.u;
            return true;
        case Scalar::Double:
            // The last limit is 2^64, the first double that no longer fits. Negative zero passes
            // the sign test and reads as 0.
            if (!std::isfinite(s.d) || std::trunc(s.d) != s.d || s.d < 0 || s.d >= 18446744073709551616.0)
                return false;
            out = static_cast<uint64_t>(s.d);
            return out <= hi;
        default:
            return false;
    }
}

// Integers beyond 2^53 may be rounded to the nearest double; only non-numeric kinds are refused.
bool ScalarToDouble(const Scalar& s, double& out) {
    switch (s.kind) {
        case Scalar::Int:
        case Scalar::Int64:
            out = static_cast<double>(s.i);
            return true;
        case Scalar::Uint:
        case Scalar::Uint64:
            out = static_cast<double>(s.u);
            return true;
        case Scalar::Double:
            out = s.d;
            return true;
        default:
            return false;
    }
}

}  // namespace detail

namespace {

// Nesting deeper than this is rejected: it bounds the parser's recursion.
constexpr size_t kMaxDepth = 256;
// Elements of all lists of one text together: a record costs far more memory than its shortest
// text ("{}"), so the count bounds what a hostile text can make us allocate.
constexpr size_t kMaxElements = size_t{1} << 20;

// One open object or array. For an optional or owned pointer, obj and ops describe the inner value
// that start returned, not the wrapper.
struct Frame {
    void* obj;
    const TypeOps* ops;
    const std::vector<FieldEntry>* fields;  // records only
    bool isArray;
    size_t hint;    // records: index of the field expected next (keys usually come in order)
    void* pending;  // records: the member the next value goes to, null to skip it
    const TypeOps* pendingOps;
};

class Handler {
public:
    Handler(void* root, const TypeOps* ops) : root_(root), rootOps_(ops) { stack_.reserve(16); }

    ReadContext ctx;

    bool Null() { return Value(Scalar{Scalar::Null}); }
    bool Bool(bool b) {
        Scalar s{Scalar::Bool};
        s.b = b;
        return Value(s);
    }
    // RapidJSON reports negative integers through Int or Int64 and the others through Uint or
    // Uint64, so a plain 5 reaches even a signed field as Uint. That is why the integer
    // conversions accept both families.
    bool Int(int i) {
        Scalar s{Scalar::Int};
        s.i = i;
        return Value(s);
    }
    bool Uint(unsigned u) {
        Scalar s{Scalar::Uint};
        s.u = u;
        return Value(s);
    }
    bool Int64(int64_t i) {
        Scalar s{Scalar::Int64};
        s.i = i;
        return Value(s);
    }
    bool Uint64(uint64_t u) {
        Scalar s{Scalar::Uint64};
        s.u = u;
        return Value(s);
    }
    bool Double(double d) {
        Scalar s{Scalar::Double};
        s.d = d;
        return Value(s);
    }
    // Part of the handler interface; the reader calls it only under its numbers-as-strings flag,
    // which ReadInto does not set.
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return ctx.Fail("raw numbers unsupported"); }
    bool String(const char* str, rapidjson::SizeType len, bool) {
        Scalar s{Scalar::String};
        // The view points into ReadInto's buffer, so a field that keeps the text has to copy it.
        s.s = std::string_view(str, len);
        return Value(s);
    }
    bool StartObject() { return Start(true); }
    bool StartArray() { return Start(false); }
    bool EndObject(rapidjson::SizeType) { return End(); }
    bool EndArray(rapidjson::SizeType) { return End(); }

    // Matching starts at hint and wraps round, so keys in declaration order hit on the first
    // comparison. With fields a, b, c and hint 1 after a, key c tries b, then c, and hint returns
    // to 0. An unknown key leaves pending null, which makes Target skip its value, and leaves hint
    // alone. fields is set here because only record types accept an object.
    bool Key(const char* str, rapidjson::SizeType len, bool) {
        if (skipDepth_ > 0) return true;
        Frame& f = stack_.back();
        std::string_view key(str, len);
        const std::vector<FieldEntry>& fields = *f.fields;
        const size_t n = fields.size();
        f.pending = nullptr;
        for (size_t k = 0; k < n; ++k) {
            size_t i = f.hint + k;
            if (i >= n) i -= n;
            const std::string_view name = fields[i].name;
            if (name.size() == key.size() && name[0] == key[0] &&
                std::memcmp(name.data(), key.data(), key.size()) == 0) {
                f.pending = static_cast<char*>(f.obj) + fields[i].offset;
                f.pendingOps = fields[i].ops;
                f.hint = i + 1 == n ? 0 : i + 1;
                // Taken from the field table rather than from key, which points into the parse
                // buffer.
                ctx.lastKey = fields[i].name;
                break;
            }
        }
        return true;
    }

private:
    // Finds where the next value goes; false when it is to be skipped.
    bool Target(void*& target, const TypeOps*& ops) {
        if (stack_.empty()) {
            if (rootDone_) return false;
            rootDone_ = true;
            target = root_;
            ops = rootOps_;
            return true;
        }
        Frame& f = stack_.back();
        if (f.isArray) {
            // Counts across all lists of the text, nested ones included. Elements inside skipped
            // values never get here and cost nothing.
            if (++elements_ > kMaxElements) {
                ctx.Fail("JSON holds too many list elements");
                tooMany_ = true;
                return false;
            }
            // Appending may move the list's earlier elements. Pointers held by deeper frames stay
            // good because a list grows only after the container opened in its previous element
            // has closed.
            target = f.ops->element(f.obj, &ops);
            return true;
        }
        target = f.pending;
        ops = f.pendingOps;
        // A matched key serves one value only.
        f.pending = nullptr;
        return target != nullptr;
    }

    bool Value(const Scalar& s) {
        if (skipDepth_ > 0) return true;
        void* target;
        const TypeOps* ops;
        // A false from Target has two meanings: no destination, where parsing goes on, or the
        // element limit, where it must stop. tooMany_ tells them apart.
        if (!Target(target, ops)) return !tooMany_;
        return ops->scalar(target, s, ctx);
    }

    bool Start(bool isObject) {
        // Skipped levels count as well, since the parser recurses through them just the same. 256
        // open containers are allowed and the next one fails.
        if (stack_.size() + skipDepth_ >= kMaxDepth) return ctx.Fail("JSON nested too deeply");
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return true;
        }
        void* target;
        const TypeOps* ops;
        if (!Target(target, ops)) {
            if (tooMany_) return false;
            // The skipped container is itself level 1. For an unknown key holding [[1]] the depth
            // goes 1, 2, 1, 0, and normal handling resumes at 0.
            skipDepth_ = 1;
            return true;
        }
        const TypeOps* frameOps = nullptr;
        // May create the value it returns, as for an optional; on null the reason is already in
        // ctx.
        void* obj = ops->start(target, isObject, &frameOps, ctx);
        if (!obj) return false;
        stack_.push_back(Frame{obj, frameOps, frameOps->fields ? frameOps->fields() : nullptr, !isObject, 0,
                               nullptr, nullptr});
        return true;
    }

    bool End() {
        // Skipped containers never pushed a frame, so popping here would close their parent.
        if (skipDepth_ > 0) {
            --skipDepth_;
            return true;
        }
        stack_.pop_back();
        return true;
    }

    void* root_;
    const TypeOps* rootOps_;
    bool rootDone_ = false;
    size_t skipDepth_ = 0;
    size_t elements_ = 0;
    bool tooMany_ = false;
    std::vector<Frame> stack_;
};

}  // namespace

// root must point to an object of the type that ops describes; error is written only on failure.
bool ReadInto(std::string_view text, void* root, const TypeOps* ops, std::string& error) {
    // The parser reads a NUL as the end of the text; a raw NUL is never valid JSON.
    if (const void* nul = std::memchr(text.data(), 0, text.size())) {
        error = "unexpected NUL character at offset " +
                std::to_string(static_cast<const char*>(nul) - text.data());
        return false;
    }
    Handler h(root, ops);
    // Parsing a private copy in place decodes strings where they lie instead of copying each.
    std::string buffer(text);
    // The stream needs the terminating NUL that std::string provides, and buffer has to outlive
    // the parse because string scalars view into it.
    rapidjson::InsituStringStream ss(buffer.data());
    rapidjson::Reader reader;
    // Without a stop-when-done flag, anything but whitespace after the root value is an error.
    rapidjson::ParseResult r = reader.Parse<rapidjson::kParseInsituFlag>(ss, h);
    if (r) return true;
    // A stop requested by the handler reaches us only as a generic termination code, so its own
    // message is used when there is one.
    if (!h.ctx.Error().empty()) {
        error = h.ctx.Error() + " at offset " + std::to_string(r.Offset());
    } else {
        error =
            std::string(rapidjson::GetParseError_En(r.Code())) + " at offset " + std::to_string(r.Offset());
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

struct Writer::Impl {
    // Declared before writer, whose initialiser takes its address.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer{buffer};
};

Writer::Writer() : impl_(new Impl) {}
Writer::~Writer() {
    delete impl_;
}
// This and the plain calls below only forward. The caller keeps the JSON order, with a Key before
// each value of an object and every Start matched by its End; RapidJSON checks this by assertion
// only.
void Writer::Null() {
    impl_->writer.Null();
}
void Writer::Bool(bool v) {
    impl_->writer.Bool(v);
}
void Writer::Int64(int64_t v) {
    impl_->writer.Int64(v);
}
void Writer::Uint64(uint64_t v) {
    impl_->writer.Uint64(v);
}

namespace {
// Shortest text that reads back as the same value, with ".0" on whole numbers so the value
// stays a float for readers that tell them apart. Non-finite values have no JSON number form
// and are written as the texts "NaN", "Infinity", "-Infinity".
template <class F>
void WriteFloating(rapidjson::Writer<rapidjson::StringBuffer>& w, F v) {
    if (std::isnan(v)) {
        w.String("NaN");
        return;
    }
    if (std::isinf(v)) {
        w.String(v > 0 ? "Infinity" : "-Infinity");
        return;
    }
    char buf[64];
    // The bytes held back leave room for the ".0" below. The shortest form of a double takes at
    // most 24 characters, so the buffer suffices.
    auto res = std::to_chars(buf, buf + sizeof buf - 3, v);
    char* end = res.ptr;
    // 3 becomes 3.0, while 0.5 and 1e+20 already read as floating-point and stay as they are.
    if (!std::memchr(buf, '.', end - buf) && !std::memchr(buf, 'e', end - buf)) {
        *end++ = '.';
        *end++ = '0';
    }
    // Writes the digits unchanged while the writer still places the comma or colon before them.
    w.RawValue(buf, end - buf, rapidjson::kNumberType);
}
}  // namespace

void Writer::Float(float v) {
    // Kept as a float: 0.1f gives 0.1, whereas widened to double it would print the many digits of
    // its exact neighbour.
    WriteFloating(impl_->writer, v);
}
void Writer::Double(double v) {
    WriteFloating(impl_->writer, v);
}
void Writer::String(std::string_view v) {
    // The explicit length lets text with embedded NUL characters through; the writer escapes them.
    impl_->writer.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
}
void Writer::Key(std::string_view k) {
    impl_->writer.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()));
}
void Writer::StartObject() {
    impl_->writer.StartObject();
}
void Writer::EndObject() {
    impl_->writer.EndObject();
}
void Writer::StartArray() {
    impl_->writer.StartArray();
}
void Writer::EndArray() {
    impl_->writer.EndArray();
}
// Call it once all containers are closed, or the text is incomplete. Reset clears the writer's
// nesting and root state, without which the next top-level value would count as a second root.
std::string Writer::Take() {
    std::string s(impl_->buffer.GetString(), impl_->buffer.GetSize());
    impl_->buffer.Clear();
    impl_->writer.Reset(impl_->buffer);
    return s;
}

}  // namespace Json
