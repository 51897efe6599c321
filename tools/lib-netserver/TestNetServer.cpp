/*
 * Accepts loopback TCP clients on one thread and gives each a reader thread that decodes the byte
 * stream and cuts it into frames. A frame goes from ReadLoop to the server's OnFrame, which
 * records it, wakes waiters and then runs the handler on that reader thread. Sends may come from
 * other threads and are serialised per connection, because each encoded byte depends on the one
 * before. The server's lock_ guards the records, the connection list and the handlers, and is
 * released before a handler is called or a reader is joined.
 */
#include "tools/lib-netserver/TestNetServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace netserver {
namespace {
// Four bytes of length, four of id, two of type and one of line. The length counts these eleven
// bytes too.
constexpr int kHeadLen = 11;
constexpr int32_t kMaxFrame = 64 * 1024 * 1024;

// send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a vanished peer into an error return instead of a SIGPIPE that would end the process.
// After a false result, part of the data may already be out.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}
}  // namespace

// Numbers go out lowest byte first whatever the host's order. A body of 5 bytes gives a total of
// 16, so the frame starts 10 00 00 00 in hex.
std::vector<uint8_t> EncodeFrame(const Frame& f) {
    uint32_t total = static_cast<uint32_t>(kHeadLen + f.body.size());
    std::vector<uint8_t> out(total);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(total >> (8 * i));
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(f.id >> (8 * i));
    out[8] = static_cast<uint8_t>(f.type);
    out[9] = static_cast<uint8_t>(f.type >> 8);
    out[10] = f.line;
    if (!f.body.empty()) std::memcpy(out.data() + kHeadLen, f.body.data(), f.body.size());
    return out;
}

// ---- Connection

Connection::Connection(TestNetServer* server, int fd, int index, uint8_t startByte)
    : server_(server), fd_(fd), index_(index), sendKey_(startByte), recvKey_(startByte) {}

// Close makes the reader's loop end, and the descriptor is released only after the join, so its
// number cannot be reused while the reader still polls it.
Connection::~Connection() {
    Close();
    if (reader_.joinable()) {
        // The last reference can be dropped on the reader thread itself, which cannot join itself.
        if (reader_.get_id() == std::this_thread::get_id())
            reader_.detach();
        else
            reader_.join();
    }
    std::lock_guard<std::mutex> g(sendLock_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Connection::Send(const Frame& f) {
    return SendPlain(EncodeFrame(f));
}

bool Connection::SendPlain(const std::vector<uint8_t>& plain) {
    // Held over both encoding and writing, so that frames reach the wire in the order in which the
    // key advanced.
    std::lock_guard<std::mutex> g(sendLock_);
    if (!open_.load() || fd_ < 0) return false;
    std::vector<uint8_t> wire(plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        // Each byte is XORed with the plain byte before it, the start byte serving for the first.
        // From a start of 0, plain 10 00 05 in hex goes out as 10 10 05.
        wire[i] = plain[i] ^ sendKey_;
        sendKey_ = plain[i];
    }
    return WriteAll(fd_, wire.data(), wire.size());
}

// Sends the bytes as they are and leaves sendKey_ alone, so the next SendPlain continues from the
// last plain byte it encoded itself.
bool Connection::SendWire(const std::vector<uint8_t>& wire) {
    std::lock_guard<std::mutex> g(sendLock_);
    if (!open_.load() || fd_ < 0) return false;
    return WriteAll(fd_, wire.data(), wire.size());
}

void Connection::Close() {
    // Only the first caller shuts the socket down. The descriptor stays allocated for the reader
    // until the destructor. Must not be called with sendLock_ held.
    if (open_.exchange(false)) {
        std::lock_guard<std::mutex> g(sendLock_);
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    }
}

void Connection::ReadLoop() {
    // Decoded bytes that do not yet form a whole frame; they stay here between reads.
    std::vector<uint8_t> held;
    uint8_t buf[16384];
    while (open_.load()) {
        // While paused nothing is read, so incoming data piles up in the socket's buffers as with
        // a peer that has stopped reading.
        if (paused_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd p{fd_, POLLIN, 0};
        // The short timeout lets the loop notice a close or a pause without any traffic.
        int r = ::poll(&p, 1, 50);
        if (r == 0) continue;
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) break;
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            // Mirrors SendPlain. The key lasts across reads, so each byte must be decoded exactly
            // once and in order.
            uint8_t plain = buf[i] ^ recvKey_;
            recvKey_ = plain;
            held.push_back(plain);
        }
        size_t at = 0;
        bool bad = false;
        // One read may hold several frames or part of one. With 30 bytes held and a first length
        // of 16, that frame is delivered and the other 14 bytes wait for the rest of theirs.
        while (held.size() - at >= kHeadLen) {
            const uint8_t* h = held.data() + at;
            // Read as signed, so a length with the top bit set turns negative and fails the lower
            // bound below.
            int32_t total = static_cast<int32_t>(h[0] | h[1] << 8 | h[2] << 16 | uint32_t(h[3]) << 24);
            if (total < kHeadLen || total > kMaxFrame) {
                bad = true;
                break;
            }
            if (held.size() - at < static_cast<size_t>(total)) break;
            Frame f;
            f.id = h[4] | h[5] << 8 | h[6] << 16 | uint32_t(h[7]) << 24;
            f.type = static_cast<uint16_t>(h[8] | h[9] << 8);
            f.line = h[10];
            f.body.assign(h + kHeadLen, h + total);
            at += static_cast<size_t>(total);
            // The handler finishes before the next frame is cut, which keeps a connection's frames
            // in order; a slow handler delays its reading.
            server_->OnFrame(*this, std::move(f));
        }
        held.erase(held.begin(), held.begin() + static_cast<long>(at));
        // After an impossible length the next frame's start cannot be found, so the connection
        // ends. Frames before it were already delivered.
        if (bad) {
            server_->badFrame_.store(true);
            break;
        }
    }
    Close();
    std::lock_guard<std::mutex> g(server_->lock_);
    server_->changed_.notify_all();
}

// ---- TestNetServer

TestNetServer::TestNetServer(uint8_t startByte) : TestNetServer(Options{startByte}) {}

TestNetServer::TestNetServer(const Options& options) : options_(options) {
    port_ = options.port;
    Start();
}

TestNetServer::~TestNetServer() {
    Stop();
}

bool TestNetServer::Start() {
    if (listenFd_ >= 0) return true;
    int fam = options_.ipv6 ? AF_INET6 : AF_INET;
    int fd = ::socket(fam, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    int rc;
    if (options_.ipv6) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        a.sin6_port = htons(port_);
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port_);
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    if (rc != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    // Keeps the port the system chose when 0 was asked for, so a Start after a Stop binds the same
    // one again.
    port_ = ntohs(options_.ipv6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    // Both the descriptor and the cleared flag must be in place before the acceptor thread starts,
    // since it reads them at once.
    listenFd_ = fd;
    stopping_.store(false);
    acceptor_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void TestNetServer::Stop() {
    stopping_.store(true);
    // The acceptor goes first, within about one 20 ms poll, so that it neither uses a closed
    // descriptor nor adds a connection after CloseClients has emptied the list.
    if (acceptor_.joinable()) acceptor_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    CloseClients();
}

// Must not be called from a frame handler, which runs on one of the reader threads joined here.
void TestNetServer::CloseClients() {
    std::vector<std::shared_ptr<Connection>> conns;
    {
        std::lock_guard<std::mutex> g(lock_);
        // The list is taken out under the lock and joined without it, because readers need lock_
        // to record a frame and to finish.
        conns.swap(connections_);
    }
    // All are closed before the first join, so the readers wind down side by side.
    for (auto& c : conns) c->Close();
    for (auto& c : conns)
        if (c->reader_.joinable()) c->reader_.join();
}

void TestNetServer::AcceptLoop() {
    while (!stopping_.load()) {
        pollfd p{listenFd_, POLLIN, 0};
        int r = ::poll(&p, 1, 20);
        if (r <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::shared_ptr<Connection> c;
        std::function<void(Connection&)> onAccept;
        {
            std::lock_guard<std::mutex> g(lock_);
            c.reset(new Connection(this, fd, accepted_++, options_.startByte));
            onAccept = onAccept_;
        }
        // Runs before the reader exists, so a greeting sent here precedes any frame handling. The
        // connection is not yet in the list, so Latest does not return it.
        if (onAccept) onAccept(*c);
        {
            // Listing and thread start share one lock, so CloseClients cannot find a connection
            // whose reader is still to come.
            std::lock_guard<std::mutex> g(lock_);
            connections_.push_back(c);
            c->reader_ = std::thread([raw = c.get()] { raw->ReadLoop(); });
        }
        changed_.notify_all();
    }
}

void TestNetServer::SetOnAccept(std::function<void(Connection&)> handler) {
    std::lock_guard<std::mutex> g(lock_);
    onAccept_ = std::move(handler);
}

void TestNetServer::OnFrame(Connection& c, Frame f) {
    std::function<void(Connection&, const Frame&)> handler;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Recorded before the handler runs, so a waiter can see the frame before its answer has
        // been sent.
        frames_.push_back(f);
        handler = onFrame_;
    }
    changed_.notify_all();
    if (handler) handler(c, f);
}

void TestNetServer::SetOnFrame(std::function<void(Connection&, const Frame&)> handler) {
    std::lock_guard<std::mutex> g(lock_);
    onFrame_ = std::move(handler);
}

bool TestNetServer::WaitForConnections(int count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> g(lock_);
    // Closing clients does not lower accepted_, so the count includes connections that have
    // already ended.
    return changed_.wait_for(g, timeout, [&] { return accepted_ >= count; });
}

bool TestNetServer::WaitForFrames(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, timeout, [&] { return frames_.size() >= count; });
}

std::vector<Frame> TestNetServer::Frames() const {
    std::lock_guard<std::mutex> g(lock_);
    return frames_;
}

size_t TestNetServer::FrameCount() const {
    std::lock_guard<std::mutex> g(lock_);
    return frames_.size();
}

int TestNetServer::ConnectionCount() const {
    std::lock_guard<std::mutex> g(lock_);
    return accepted_;
}

// Null before the first client and after CloseClients. The connection returned may already be
// closed, but the reference keeps the object alive.
std::shared_ptr<Connection> TestNetServer::Latest() const {
    std::lock_guard<std::mutex> g(lock_);
    return connections_.empty() ? nullptr : connections_.back();
}

}  // namespace netserver
