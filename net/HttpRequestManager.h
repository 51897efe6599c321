#pragma once
// HTTP requests for the scripts, outside the game connections: records created by id and filled
// by the scripts, at most MaxUpdateCount in flight, the rest started in the order sent. Transfers
// run on the process's transfer engine (engine/HttpTransfers.h); the per-frame step starts them
// and picks up their ends, so the scripts, the records and the callbacks stay on the main thread. Each
// outcome reaches the record's callback once, with (true, response text) or (false, error text). No time-out,
// no added headers.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/IDHelper.h"
#include "core/PooledClassObject.h"
#include "core/SignleMonoBase.h"
#include "net/NetBytes.h"

class HttpTransfer;
class LuaEnv;

class HttpRequestManager : public SignleMonoBase<HttpRequestManager> {
public:
    using Callback = std::function<void(bool, const std::string&)>;

    class HRInfo : public PooledClassObject {
    public:
        struct FormPart {
            std::string name;
            std::string value;  // text (already in its encoding) or bytes
            bool binary = false;
        };
        void OnInit() override { Reset(); }
        void OnRelease() override { Reset(); }
        void Reset();

        Callback callback;
        std::string url;
        uint32_t id = 0;
        std::string strBodyData;
        std::optional<std::vector<FormPart>> www;
        bool bFinish = false;
        bool bPut = false;
        std::optional<Bytes> datas;
        bool bQueued = false;                    // waiting or in flight: a second send is ignored
        std::shared_ptr<HttpTransfer> transfer;  // while in flight
    };

    ~HttpRequestManager() override;
    std::string_view typeName() const override { return "HttpRequestManager"; }
    void onFrame() override { Step(); }

    uint32_t CreateHRInfo(const std::string& url, const std::string& bodydata);
    void SetPut(uint32_t id);
    void SetData(uint32_t id, const Bytes& bytes);
    void AddField(uint32_t id, const std::string& name, const std::string& value);
    void AddField(uint32_t id, const std::string& name, int32_t value);
    // `encoding` is a code page name ("GB2312", "UTF-8", ...); an unknown one sends the text as
    // UTF-8 and logs an error.
    void AddFieldWithEncoding(uint32_t id, const std::string& name, const std::string& value,
                              const std::string& encoding);
    void AddBinaryData(uint32_t id, const std::string& name, const Bytes& bytes);
    void AddCallBack(uint32_t id, Callback callback);
    void SendHttpRequest(uint32_t id);
    void RecycleHRInfo(uint32_t id);

    // The per-frame step: recycles finished records, starts waiting ones, advances transfers and
    // delivers completions.
    void Step();

    size_t WaitingCount() const { return m_waitInfo.size(); }
    size_t InFlightCount() const { return m_sendInfo.size(); }
    bool HasRecord(uint32_t id) const { return m_dicInfos.count(id) != 0; }

    static void Bind(LuaEnv& env);

    IDHelper m_idHelp;
    int32_t MaxUpdateCount = 5;
    std::map<uint32_t, HRInfo*> m_dicInfos;
    std::deque<HRInfo*> m_waitInfo;
    std::vector<HRInfo*> m_sendInfo;

private:
    HRInfo* Find(uint32_t id);
    void Start(HRInfo* info);
    void Complete(HRInfo* info, bool ok, const std::string& text);
    std::vector<HRInfo*> m_ended;  // reused by every step
};
