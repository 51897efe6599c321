/*
 * Loads a pack folder into memory and serves it over HTTP on loopback from a background thread.
 * The constructor runs Scan first, which reads the files and builds the two JSON records; when
 * that leaves no error it registers one GET handler, binds the port and starts the thread. Nothing
 * changes the files or records after Scan, so the handler looks them up without locking. The hit
 * counts, the event log and the count of damaged answers left do change while serving, and lock_
 * guards them.
 */
#include "tools/lib-resourceserver/ResourceServer.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Tool.h"

namespace resourceserver {

namespace {
// The records the client reads from the pack itself; the server writes its own.
bool IsPackRecord(const std::string& rel) {
    // Compares the whole relative path, so a file of the same name in a subfolder is still served.
    return rel == "version.json" || rel == "assetslist.json" || rel == "fileList.txt";
}
}  // namespace

ResourceServer::ResourceServer(ResourceServerOptions options) : options_(std::move(options)) {
    corruptLeft_ = options_.corruptPath.empty() ? 0 : options_.corruptTimes;
    Scan();
    // After a failed scan port_ stays 0 and no thread exists, so Listening() is false and the
    // destructor has nothing to stop.
    if (!error_.empty()) return;
    server_ = std::make_unique<httplib::Server>();
    // One request per connection: idle keep-alive connections would hold up the stop.
    server_->set_keep_alive_max_count(1);
    const std::string root = "/resource/";
    const std::string versionFolder = root + "android/" + std::to_string(options_.version) + "/";
    // The pattern matches any path and the handler sorts them out itself, so unknown addresses
    // reach the event log too. The two strings are captured by value because the handler outlives
    // the constructor.
    server_->Get(R"(/(.*))",
                 [this, root, versionFolder](const httplib::Request& req, httplib::Response& res) {
                     const std::string& p = req.path;
                     std::string rel;
                     const std::string* body = nullptr;
                     std::string damaged;
                     if (p == root + "version.json") {
                         rel = "version.json";
                         body = &versionRecord_;
                     } else if (p.rfind(versionFolder, 0) == 0) {
                         // With version 3, "/resource/android/3/xmodel/a" leaves "xmodel/a", the
                         // form of the keys in files_.
                         rel = p.substr(versionFolder.size());
                         if (rel == "assetslist.json") {
                             body = &fileList_;
                         } else if (auto f = files_.find(rel); f != files_.end()) {
                             body = &f->second;
                         }
                     }
                     // Held to the end of the answer, so parallel requests cannot both use up the
                     // last damaged copy or mix up the log.
                     std::lock_guard<std::mutex> lock(lock_);
                     if (!body) {
                         res.status = 404;
                         res.set_content("not found", "text/plain");
                         events_.push_back("not found: " + p);
                         return;
                     }
                     ++hits_[rel];
                     // An empty file has no byte to change, so it is sent as it is and the counter
                     // stays.
                     if (rel == options_.corruptPath && corruptLeft_ > 0 && !body->empty()) {
                         --corruptLeft_;
                         damaged = *body;
                         // XOR with a non-zero value is sure to change the byte. In a 10-byte file
                         // byte 5 changes; the size stays the same while the MD5 no longer fits
                         // the list.
                         damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x5a);
                         events_.push_back("sent a damaged copy of " + rel);
                         res.set_content(damaged, "application/octet-stream");
                         return;
                     }
                     events_.push_back("sent " + rel);
                     res.set_content(*body, "application/octet-stream");
                 });
    if (options_.port != 0)
        port_ = server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : 0;
    else
        port_ = server_->bind_to_any_port("127.0.0.1");
    // Catches both failures: 0 from the fixed-port branch and the negative result of
    // bind_to_any_port.
    if (port_ <= 0) {
        port_ = 0;
        error_ = "cannot listen on 127.0.0.1";
        return;
    }
    // listen_after_bind blocks until stop(), hence the thread. Waiting until the server runs keeps
    // an early destructor from calling stop() before the loop has begun.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The thread is joinable only if the constructor got to its end. stop() must come first, since it
// is what lets the join return.
ResourceServer::~ResourceServer() {
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

void ResourceServer::Scan() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(options_.folder, ec)) {
        error_ = "the pack folder \"" + options_.folder + "\" does not exist";
        return;
    }
    // The error_code overloads end the loop on a listing failure instead of throwing; the check
    // after the loop reports it.
    for (fs::recursive_directory_iterator it(options_.folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // generic_string gives forward slashes on every platform, so the keys compare equal to URL
        // paths.
        std::string rel = fs::relative(it->path(), options_.folder, ec).generic_string();
        if (ec || IsPackRecord(rel)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The iterators read the stream buffer directly and leave the stream state alone, so what
        // shows here is a file that failed to open.
        if (!in.good() && !in.eof()) {
            error_ = "cannot read " + it->path().string();
            return;
        }
        files_.emplace(std::move(rel), std::move(bytes));
    }
    if (ec) {
        error_ = "cannot list \"" + options_.folder + "\": " + ec.message();
        return;
    }
    if (!options_.corruptPath.empty() && !files_.count(options_.corruptPath)) {
        error_ = "the file to damage, \"" + options_.corruptPath + "\", is not in the pack";
        return;
    }
    rapidjson::StringBuffer list;
    rapidjson::Writer<rapidjson::StringBuffer> w(list);
    w.StartArray();
    // The map is sorted by path, so the list comes out in the same order on every run. MD5 and
    // size are taken from the undamaged bytes.
    for (const auto& [path, bytes] : files_) {
        w.StartObject();
        w.Key("path");
        w.String(path.c_str(), static_cast<rapidjson::SizeType>(path.size()));
        w.Key("md5");
        w.String(Tool::MD5Hex(bytes).c_str());
        w.Key("bLocal");
        w.Bool(false);
        w.Key("size");
        w.Int64(static_cast<int64_t>(bytes.size()));
        w.Key("bMainAsset");
        w.Bool(false);
        w.EndObject();
    }
    w.EndArray();
    fileList_ = list.GetString();
    // "Url" stays empty: the client keeps the base it was given.
    versionRecord_ =
        "{\"Res\":" + std::to_string(options_.version) + ",\"App\":1,\"Url\":\"\",\"LastestSoVer\":0}";
}

// Usable only while Listening(); otherwise the port in it is 0.
std::string ResourceServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::vector<std::string> ResourceServer::Paths() const {
    std::vector<std::string> out;
    for (const auto& [path, bytes] : files_) out.push_back(path);
    return out;
}

// Damaged answers count as well. A path never answered gives 0 without being added to the map.
int ResourceServer::Hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(lock_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

std::vector<std::string> ResourceServer::Events() const {
    std::lock_guard<std::mutex> lock(lock_);
    return events_;
}

}  // namespace resourceserver
