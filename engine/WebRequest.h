#pragma once
// Web requests of the engine kind: GET of http(s) addresses, "file://" addresses and plain paths,
// typed downloads (text, texture, audio, bundle), multipart form POST and PUT. Transfers run on
// the process's one transfer engine (engine/HttpTransfers.h); the main thread sees a request
// complete by polling isDone().
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Routine.h"

class HttpTransfer;

class WebForm {
public:
    struct Part {
        std::string name;
        std::string data;
        std::string fileName;  // empty for a text field
        std::string mimeType;
    };
    void AddField(std::string name, std::string value);
    void AddBinaryData(std::string name, std::string data, std::string fileName,
                       std::string mimeType = "application/octet-stream");
    const std::vector<Part>& parts() const { return m_parts; }

private:
    std::vector<Part> m_parts;
};

class WebRequest : public PendingOperation {
public:
    enum class Method { Get, Post, Put };
    // What the caller means to do with the body; typed content is decoded from the bytes by the
    // engine's asset code.
    enum class Kind { Plain, Texture, AudioClip, Bundle };
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    static std::shared_ptr<WebRequest> Get(std::string url, Kind kind = Kind::Plain);
    static std::shared_ptr<WebRequest> Post(std::string url, const WebForm& form);
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType);
    static std::shared_ptr<WebRequest> Put(std::string url, std::string body,
                                           std::string contentType = "application/octet-stream");

    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    void SetTimeout(int seconds) { m_timeoutSeconds = seconds < 0 ? 0 : seconds; }  // 0: none
    int timeout() const { return m_timeoutSeconds; }
    void SetRequestHeader(const std::string& name, const std::string& value);
    void Send();
    // Ends the transfer; the request becomes done with the error "Request aborted".
    void Abort();

    const std::string& url() const { return m_url; }
    Method method() const { return m_method; }
    Kind kind() const { return m_kind; }
    bool isSent() const { return m_sent; }
    bool isDone() const override;
    Result result() const;
    // Empty while running and after success.
    std::string error() const;
    long responseCode() const;
    uint64_t downloadedBytes() const;
    // Received over expected bytes, 0 while the length is unknown, 1 when done.
    float downloadProgress() const;
    // The body, complete once isDone(); empty before.
    std::string_view data() const;
    // The same bytes, shared without a copy.
    std::shared_ptr<const std::vector<uint8_t>> body() const;
    std::string text() const;

    // Stops and joins the transfer thread when the process quits: requests still waiting or
    // running end with a connection error, and later ones fail at once. Idempotent.
    static void ShutDownTransfers();

    // Cookies are kept for the whole process, shared by every request.
    static void ClearCookieCache();
    static void ClearCookieCache(const std::string& url);

private:
    WebRequest(Method method, std::string url, Kind kind);

    Method m_method;
    std::string m_url;
    Kind m_kind;
    int m_timeoutSeconds = 0;
    bool m_sent = false;
    std::shared_ptr<HttpTransfer> m_transfer;
};
