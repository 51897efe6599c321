/*
 * Wraps one HTTP transfer in a request object that is configured, sent once and then polled. The
 * factory functions fill an HttpTransfer, Send() submits it to HttpTransfers, and the accessors
 * read the outcome back from that shared object. The outcome is read only after isDone() is true;
 * until then the accessors return placeholders, and only the two byte counters are read while the
 * transfer runs.
 */
#include "engine/WebRequest.h"

#include "engine/HttpTransfers.h"

void WebForm::AddField(std::string name, std::string value) {
    m_parts.push_back({std::move(name), std::move(value), {}, {}});
}

void WebForm::AddBinaryData(std::string name, std::string data, std::string fileName, std::string mimeType) {
    m_parts.push_back({std::move(name), std::move(data), std::move(fileName), std::move(mimeType)});
}

namespace {

// Cuts the host out of a URL: what follows "://", or the start if there is none, up to the first
// port, path, query or fragment mark. So host:80/a gives host.
std::string HostOf(const std::string& url) {
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of(":/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

HttpTransfer::Method MethodOf(WebRequest::Method m) {
    switch (m) {
        case WebRequest::Method::Post:
            return HttpTransfer::Method::Post;
        case WebRequest::Method::Put:
            return HttpTransfer::Method::Put;
        case WebRequest::Method::Get:
            break;
    }
    return HttpTransfer::Method::Get;
}

}  // namespace

WebRequest::WebRequest(Method method, std::string url, Kind kind)
    : m_method(method), m_url(std::move(url)), m_kind(kind), m_transfer(std::make_shared<HttpTransfer>()) {
    m_transfer->method = MethodOf(method);
    // Reads m_url because the url parameter has already been moved from.
    m_transfer->url = m_url;
}

WebRequest::~WebRequest() {
    // Dropping the last reference to a sent request aborts its transfer, so a caller must hold on
    // to the request until it is done.
    if (m_sent) HttpTransfers::Abort(m_transfer);
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, Kind kind) {
    return std::shared_ptr<WebRequest>(new WebRequest(Method::Get, std::move(url), kind));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
    auto r = std::shared_ptr<WebRequest>(new WebRequest(Method::Post, std::move(url), Kind::Plain));
    // The parts are copied, so the form can be changed or reused afterwards.
    for (const WebForm::Part& p : form.parts())
        r->m_transfer->form.push_back({p.name, p.data, p.fileName, p.mimeType});
    // Set even when the form has no parts.
    r->m_transfer->isForm = true;
    return r;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    auto r = std::shared_ptr<WebRequest>(new WebRequest(Method::Post, std::move(url), Kind::Plain));
    r->m_transfer->body = std::move(body);
    r->m_transfer->contentType = std::move(contentType);
    return r;
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::string body, std::string contentType) {
    auto r = std::shared_ptr<WebRequest>(new WebRequest(Method::Put, std::move(url), Kind::Plain));
    r->m_transfer->body = std::move(body);
    r->m_transfer->contentType = std::move(contentType);
    return r;
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    // Ignored once sent. Adding the same name twice keeps both entries.
    if (!m_sent) m_transfer->headers.emplace_back(name, value);
}

void WebRequest::Send() {
    // m_sent is never reset, so a request goes out at most once.
    if (m_sent) return;
    m_sent = true;
    // The timeout is copied at this moment; a later change to m_timeoutSeconds does not reach the
    // transfer.
    m_transfer->timeoutSeconds = m_timeoutSeconds;
    HttpTransfers::Submit(m_transfer);
}

void WebRequest::Abort() {
    // Before Send() this does nothing, and the request can still be sent.
    if (m_sent) HttpTransfers::Abort(m_transfer);
}

bool WebRequest::isDone() const {
    return m_transfer->done();
}

uint64_t WebRequest::downloadedBytes() const {
    // Relaxed order is enough for a progress count, as no other data is read on the strength of
    // it.
    return m_transfer->receivedBytes.load(std::memory_order_relaxed);
}

WebRequest::Result WebRequest::result() const {
    if (!isDone()) return Result::InProgress;
    // The status is consulted only when the transfer itself ended well. A 404 is then a
    // ProtocolError, while 302 counts as Success.
    if (m_transfer->end != HttpTransfer::End::Ok) return Result::ConnectionError;
    return m_transfer->status >= 400 ? Result::ProtocolError : Result::Success;
}

std::string WebRequest::error() const {
    if (!isDone()) return {};
    switch (m_transfer->end) {
        case HttpTransfer::End::Ok:
            return m_transfer->status >= 400 ? "HTTP/1.1 " + std::to_string(m_transfer->status)
                                             : std::string();
        case HttpTransfer::End::Aborted:
            return "Request aborted";
        case HttpTransfer::End::ShutDown:
            return "Transfers have shut down";
        default:
            // Other endings report the text the transfer recorded.
            return m_transfer->error;
    }
}

long WebRequest::responseCode() const {
    return isDone() ? m_transfer->status : 0;
}

float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0f;
    int64_t expected = m_transfer->announcedBytes.load(std::memory_order_relaxed);
    // Without a positive announced size there is nothing to divide by, so progress stays at 0
    // until completion makes it 1. With 250 of 1000 bytes it is 0.25.
    if (expected <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(downloadedBytes()) / static_cast<double>(expected));
}

std::string_view WebRequest::data() const {
    if (!isDone()) return {};
    // The view points into the transfer's buffer and does not keep it alive; use body() for bytes
    // that must outlive the request.
    return std::string_view(reinterpret_cast<const char*>(m_transfer->received.data()),
                            m_transfer->received.size());
}

std::shared_ptr<const std::vector<uint8_t>> WebRequest::body() const {
    // One shared empty vector, so callers get a valid pointer even before completion.
    static const auto empty = std::make_shared<const std::vector<uint8_t>>();
    if (!isDone()) return empty;
    // Shares the transfer's own bytes: they never change once it is done.
    return std::shared_ptr<const std::vector<uint8_t>>(m_transfer, &m_transfer->received);
}

std::string WebRequest::text() const {
    // The size test below guards the indexing, and the casts are needed because a signed char
    // holding 0xEF would compare as negative.
    std::string_view d = data();
    // A UTF-8 byte-order mark is not part of the text.
    if (d.size() >= 3 && static_cast<unsigned char>(d[0]) == 0xEF &&
        static_cast<unsigned char>(d[1]) == 0xBB && static_cast<unsigned char>(d[2]) == 0xBF)
        return std::string(d.substr(3));
    return std::string(d);
}

void WebRequest::ShutDownTransfers() {
    HttpTransfers::ShutDown();
}

void WebRequest::ClearCookieCache() {
    HttpTransfers::ClearCookies({});
}

void WebRequest::ClearCookieCache(const std::string& url) {
    std::string host = HostOf(url);
    // An empty host would amount to the call made by the overload without arguments, which names
    // no host, so a URL without one clears nothing.
    if (!host.empty()) HttpTransfers::ClearCookies(host);
}
