#pragma once
// A resource server on loopback for the client's download road: serves the files of a pack folder
// under "/resource/android/<version>/", with the version record at "/resource/version.json" and the
// server file list (path, MD5, size of every served file) at "/resource/android/<version>/
// assetslist.json", the addresses the client forms from its resource base. One chosen file can be
// answered with damaged bytes of the right size a few times, so a download fails its digest check.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace resourceserver {

struct ResourceServerOptions {
    std::string folder;       // the pack folder (holding assetbundle/, xmodel/, ...)
    int version = 1;          // resource version: "Res" of the record and the folder of the files
    uint16_t port = 0;        // 0: any free port
    std::string corruptPath;  // a listed path answered with damaged bytes of the same size
    int corruptTimes = 1;     // how many answers of corruptPath are damaged
};

class ResourceServer {
public:
    explicit ResourceServer(ResourceServerOptions options);
    ~ResourceServer();
    ResourceServer(const ResourceServer&) = delete;
    ResourceServer& operator=(const ResourceServer&) = delete;

    bool Listening() const { return port_ > 0; }
    uint16_t Port() const { return static_cast<uint16_t>(port_); }
    // The base address the client is given ("http://127.0.0.1:PORT/"); it adds "resource/".
    std::string BaseUrl() const;
    // Why the server does not listen or serves nothing (an unreadable folder), else empty.
    const std::string& Error() const { return error_; }

    // The served file list and version record, as sent.
    const std::string& FileListJson() const { return fileList_; }
    const std::string& VersionJson() const { return versionRecord_; }
    // Relative paths of the served files, in list order.
    std::vector<std::string> Paths() const;

    // Requests answered for a path relative to the version folder (or "version.json").
    int Hits(const std::string& path) const;
    // What happened, in order ("sent assetbundle/lua.assetbundle", "sent a damaged copy of ...").
    std::vector<std::string> Events() const;

private:
    void Scan();

    ResourceServerOptions options_;
    std::map<std::string, std::string> files_;  // relative path -> bytes
    std::string fileList_;
    std::string versionRecord_;
    std::string error_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex lock_;
    std::map<std::string, int> hits_;
    std::vector<std::string> events_;
    int corruptLeft_ = 0;
};

}  // namespace resourceserver
