/*
 * Carries a script's HTTP request from a numbered record to a finished callback. A record is
 * created and filled by id, queued by SendHttpRequest, then moved by Step from m_waitInfo to
 * m_sendInfo, where Start builds its transfer. When the transfer is done, Complete calls the
 * callback and recycles the id, and a later Step releases the record to its pool. m_dicInfos only
 * answers id lookups: a queued record outlives its entry there, and bFinish tells Step to drop it.
 */
#include "net/HttpRequestManager.h"

#include <algorithm>
#include <cstdint>

#include "core/ClassObjPool.h"
#include "core/Logger.h"
#include "core/TextEncoding.h"
#include "engine/HttpTransfers.h"
#include "lua/LuaClass.h"
#include "lua/LuaRef.h"

namespace {
// Percent-encoding of everything but the unreserved characters, upper-case digits.
std::string Escape(const std::string& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    // The unsigned type matters: a byte above 127 held in a signed char would be negative, giving
    // a bad index into digits and an invalid argument for isalnum.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits first, then the low four. A space, 0x20, becomes "%20", and the UTF-8
            // bytes C3 A9 become "%C3%A9".
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Text fields as an URL-encoded body (binary parts are sent as their bytes).
std::string EncodeForm(const std::vector<HttpRequestManager::HRInfo::FormPart>& parts) {
    std::string out;
    for (const auto& p : parts) {
        // The separator goes before each part except the first. Fields a=1 and b="x y" give
        // "a=1&b=x%20y", and even a part with an empty name and value leaves "=", so the next one
        // is still separated.
        if (!out.empty()) out += '&';
        out += Escape(p.name) + "=" + Escape(p.value);
    }
    return out;
}
}  // namespace

// Runs both when a record is initialised and when it is released, so nothing from one request
// reaches the next. www and datas go back to holding no value, which Start treats differently from
// an empty list or empty bytes.
void HttpRequestManager::HRInfo::Reset() {
    callback = nullptr;
    url.clear();
    id = 0;
    strBodyData.clear();
    www.reset();
    bFinish = false;
    bPut = false;
    datas.reset();
    bQueued = false;
    // Aborts while the pointer is still held. After a normal end Complete has already dropped the
    // transfer, so there is nothing to abort.
    if (transfer) HttpTransfers::Abort(transfer);
    transfer.reset();
}

// Only m_sendInfo is walked, because Start is what gives a record its transfer and waiting records
// have none.
HttpRequestManager::~HttpRequestManager() {
    // Transfers still in flight end without telling anyone.
    for (HRInfo* info : m_sendInfo) info->Reset();
}

// Gives nullptr for an id that is unknown or already recycled, which is why the setters below
// quietly ignore such ids.
HttpRequestManager::HRInfo* HttpRequestManager::Find(uint32_t id) {
    auto it = m_dicInfos.find(id);
    return it == m_dicInfos.end() ? nullptr : it->second;
}

uint32_t HttpRequestManager::CreateHRInfo(const std::string& url, const std::string& bodydata) {
    uint32_t id = m_idHelp.GetID();
    // 0 means that no id could be had: no record is made, and the caller receives 0, which no
    // record is stored under.
    if (id == 0) return 0;
    HRInfo* info = ClassObjPool<HRInfo>::Get();
    m_dicInfos[id] = info;
    info->url = url;
    info->strBodyData = bodydata;
    info->id = id;
    return id;
}

void HttpRequestManager::SetPut(uint32_t id) {
    if (HRInfo* i = Find(id)) i->bPut = true;
}
// These bytes are used only together with SetPut. Start does not look at them for a POST.
void HttpRequestManager::SetData(uint32_t id, const Bytes& bytes) {
    if (HRInfo* i = Find(id)) i->datas = bytes;
}
void HttpRequestManager::AddField(uint32_t id, const std::string& name, const std::string& value) {
    if (HRInfo* i = Find(id)) {
        // The first field creates the list, and from then on Start takes the fields instead of
        // strBodyData.
        if (!i->www) i->www.emplace();
        i->www->push_back({name, value, false});
    }
}
void HttpRequestManager::AddField(uint32_t id, const std::string& name, int32_t value) {
    AddField(id, name, std::to_string(value));
}
void HttpRequestManager::AddFieldWithEncoding(uint32_t id, const std::string& name, const std::string& value,
                                              const std::string& encoding) {
    HRInfo* i = Find(id);
    if (i == nullptr) return;
    std::string code = encoding;
    // Upper-casing makes the comparison below ignore case, so "gb2312" also ends up as "CP936", a
    // superset of GB2312.
    std::transform(code.begin(), code.end(), code.begin(), ::toupper);
    if (code == "GB2312") code = "CP936";
    // The converted bytes are stored as they are and escaped later if the body is URL-encoded. The
    // character U+4E2D becomes D6 D0 in CP936 and is sent as "%D6%D0", where UTF-8 would give
    // "%E4%B8%AD".
    std::optional<std::string> converted = TextEncoding::Convert(value, "UTF-8", code.c_str());
    if (!converted) {
        Logger::LogError("AddFieldWithEncoding: cannot encode the field in " + encoding);
        converted = value;
    }
    if (!i->www) i->www.emplace();
    i->www->push_back({name, *converted, false});
}
void HttpRequestManager::AddBinaryData(uint32_t id, const std::string& name, const Bytes& bytes) {
    if (HRInfo* i = Find(id)) {
        if (!i->www) i->www.emplace();
        // A single part marked binary makes Start send the whole POST as form parts. A PUT still
        // goes through EncodeForm.
        i->www->push_back({name, std::string(bytes.begin(), bytes.end()), true});
    }
}
void HttpRequestManager::AddCallBack(uint32_t id, Callback callback) {
    // The callback is read only when the transfer ends, so it can be set or replaced even after
    // sending, as long as the id is still known.
    if (HRInfo* i = Find(id)) i->callback = std::move(callback);
}
void HttpRequestManager::SendHttpRequest(uint32_t id) {
    HRInfo* i = Find(id);
    // A record already waiting or in flight is not queued twice (it would complete twice and go
    // back to its pool twice).
    if (i == nullptr || i->bQueued) return;
    // Stays set until Reset, so a record is sent at most once in its life. The queue holds the
    // record itself, so fields changed before Start runs still take effect.
    i->bQueued = true;
    m_waitInfo.push_back(i);
}
// Serves both the scripts and Complete. If a script recycles a queued record between steps, the
// next Step releases it before looking at ended transfers, so its callback does not run.
void HttpRequestManager::RecycleHRInfo(uint32_t id) {
    m_idHelp.UnRegister(id);
    auto it = m_dicInfos.find(id);
    if (it == m_dicInfos.end()) return;
    HRInfo* info = it->second;
    info->bFinish = true;
    m_dicInfos.erase(it);
    // A record that was never sent is held by nothing else: back to its pool now. A waiting or
    // in-flight one goes back when the per-frame step drops it.
    if (!info->bQueued) info->Release();
}

void HttpRequestManager::Start(HRInfo* info) {
    auto t = std::make_shared<HttpTransfer>();
    t->url = info->url;
    t->failOnHttpError = true;
    // What the scripts always got: the answer itself, and no cookies of the engine's requests.
    t->followRedirects = false;
    t->useCookies = false;
    t->method = HttpTransfer::Method::Post;
    const bool hasBinary = info->www && std::any_of(info->www->begin(), info->www->end(),
                                                    [](const auto& p) { return p.binary; });
    // For a PUT the first source present wins: raw bytes, then form fields, then the body string.
    // Bytes that were set but are empty still win and give an empty body.
    if (info->bPut) {
        t->method = HttpTransfer::Method::Put;
        if (info->datas)
            t->body.assign(info->datas->begin(), info->datas->end());
        else if (info->www)
            t->body = EncodeForm(*info->www);
        else
            t->body = info->strBodyData;
    } else if (info->www && hasBinary) {
        // Form parts carry their names and values unescaped, unlike the URL-encoded bodies.
        t->isForm = true;
        for (const auto& p : *info->www) {
            if (p.binary)
                t->form.push_back({p.name, p.value, "file.dat", "application/octet-stream"});
            else
                t->form.push_back({p.name, p.value, {}, {}});
        }
    } else {
        t->body = info->www ? EncodeForm(*info->www) : info->strBodyData;
    }
    // The record keeps its own reference before the other is moved into the engine, because Step
    // polls this one for the end.
    info->transfer = t;
    HttpTransfers::Submit(std::move(t));
}

void HttpRequestManager::Complete(HRInfo* info, bool ok, const std::string& text) {
    // Step passes the text as a separate string, so it survives dropping the transfer here.
    info->transfer.reset();
    // A script error raised here propagates and leaves the record in flight with its id.
    if (info->callback) {
        // Calls a copy because the script may call AddCallBack on the same id from inside, which
        // would replace the function while it runs.
        Callback cb = info->callback;
        cb(ok, text);
    }
    RecycleHRInfo(info->id);
}

void HttpRequestManager::Step() {
    // Walks backwards so that erasing an entry does not shift those still to be visited. This runs
    // first to free places: with five in flight and two finished, two waiting records can start in
    // the same step.
    for (size_t i = m_sendInfo.size(); i-- > 0;) {
        HRInfo* info = m_sendInfo[i];
        if (!info->bFinish) continue;
        m_sendInfo.erase(m_sendInfo.begin() + static_cast<std::ptrdiff_t>(i));
        info->Release();
    }
    // The comparison guards an unsigned subtraction. If MaxUpdateCount is lowered to 3 with five
    // in flight, 3 - 5 would wrap to a huge number instead of leaving no room.
    size_t room = m_sendInfo.size() >= static_cast<size_t>(MaxUpdateCount)
                      ? 0
                      : static_cast<size_t>(MaxUpdateCount) - m_sendInfo.size();
    size_t n = std::min(m_waitInfo.size(), room);
    for (size_t k = 0; k < n; ++k) {
        HRInfo* info = m_waitInfo.front();
        m_waitInfo.pop_front();
        // A record recycled while waiting still uses one of the n turns. With room for five and
        // two of the first five recycled, three start now and the rest wait for the next step.
        if (info->bFinish) {
            info->Release();
            continue;
        }
        Start(info);
        m_sendInfo.push_back(info);
    }
    // Ends are gathered first: a callback may send, recycle or create records.
    m_ended.clear();
    for (HRInfo* info : m_sendInfo)
        if (info->transfer && info->transfer->done()) m_ended.push_back(info);
    // The pointers stay valid through the callbacks, since queued records are released only at the
    // top of Step, and a send made by a callback joins m_waitInfo, not m_sendInfo.
    for (HRInfo* info : m_ended) {
        if (!info->transfer) continue;  // recycled by an earlier callback of this step
        const HttpTransfer& t = *info->transfer;
        if (t.end == HttpTransfer::End::Ok) {
            Complete(info, true, std::string(t.received.begin(), t.received.end()));
        } else if (t.end == HttpTransfer::End::HttpError) {
            // Builds a short status text with a fixed prefix and no reason phrase, such as
            // "HTTP/1.1 404".
            Complete(info, false, "HTTP/1.1 " + std::to_string(t.status));
        } else {
            Complete(info, false,
                     !t.summary.empty() ? t.summary
                     : t.error.empty()  ? std::string("Transfers have shut down")
                                        : t.error);
        }
    }
}

void HttpRequestManager::Bind(LuaEnv& env) {
    using H = HttpRequestManager;
    LuaClass<H>(env, "Saroq.HttpRequestManager")
        .Static("Instance", [] { return H::Instance(); })
        .Method("CreateHRInfo", [](H& h, const std::string& url,
                                   const std::string& body) { return h.CreateHRInfo(url, body); })
        .Method("SetPut", [](H& h, uint32_t id) { h.SetPut(id); })
        .Method("SetData", [](H& h, uint32_t id,
                              const std::string& bytes) { h.SetData(id, Bytes(bytes.begin(), bytes.end())); })
        // A number with a 32-bit integer value (3 or 3.0) is the integer form: decimal text.
        .Method("AddField",
                [](H& h, uint32_t id, const std::string& n, const LuaRef& v) {
                    lua_State* L = v.L();
                    // A reference without a Lua state has no value to read, so the field is added
                    // with empty text.
                    if (L == nullptr) return h.AddField(id, n, std::string());
                    v.Push();
                    int isInt = 0;
                    // The type test comes first because lua_tointegerx also converts numeric
                    // strings. Without it the string "007" would be sent as "7".
                    const lua_Integer i = lua_type(L, -1) == LUA_TNUMBER ? lua_tointegerx(L, -1, &isInt) : 0;
                    std::string text = LuaStack<std::string>::Get(L, -1);
                    lua_pop(L, 1);
                    // A float such as 3.0 is sent as "3" through this branch. An integer beyond 32
                    // bits, such as 3000000000, keeps the text read from the stack instead of
                    // being cut by the cast.
                    if (isInt && i >= INT32_MIN && i <= INT32_MAX)
                        h.AddField(id, n, static_cast<int32_t>(i));
                    else
                        h.AddField(id, n, text);
                })
        .Method("AddFieldWithEncoding", [](H& h, uint32_t id, const std::string& n, const std::string& v,
                                           const std::string& enc) { h.AddFieldWithEncoding(id, n, v, enc); })
        .Method("AddBinaryData",
                [](H& h, uint32_t id, const std::string& n, const std::string& bytes) {
                    h.AddBinaryData(id, n, Bytes(bytes.begin(), bytes.end()));
                })
        .Method("AddCallBack",
                [](H& h, uint32_t id, std::function<void(bool, std::string)> cb) {
                    h.AddCallBack(id, [cb](bool ok, const std::string& t) { cb(ok, t); });
                })
        .Method("SendHttpRequest", [](H& h, uint32_t id) { h.SendHttpRequest(id); })
        .Method("RecycleHRInfo", [](H& h, uint32_t id) { h.RecycleHRInfo(id); });
}
