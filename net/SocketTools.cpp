/*
 * Classifies server address text and resolves host names to address strings of one family.
 * GetIPType works on the text alone, while GetIPAddress does a blocking lookup on the shared NetIo
 * context and asks OSSupportsIPv6 first when IPv6 is wanted. Standard exceptions in either are
 * logged and turned into a fallback result.
 */
#include "net/SocketTools.h"

#include <asio.hpp>
#include <regex>

#include "core/Logger.h"
#include "net/NetIo.h"

bool SocketTools::IsIPAddress(const std::string& text) {
    // The error_code overload reports a parse failure instead of throwing; IPv4 and IPv6 literals
    // both pass.
    asio::error_code ec;
    asio::ip::make_address(text, ec);
    return !ec;
}

bool SocketTools::ContainsDottedQuad(const std::string& text) {
    // Only the digit counts are checked, so a group such as 999 matches too.
    static const std::regex quad(R"(\b\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}\b)");
    return std::regex_search(text, quad);
}

void SocketTools::GetIPType(const std::string& serverIp, std::string& newServerIp, ADDRESSFAM& family) {
    family = ADDRESSFAM::IPv4;
    newServerIp = serverIp;
    try {
        std::string marked = GetIPv6(serverIp);
        // "a.b.c.d&&ipv4" is cut into "a.b.c.d" and "ipv4", which leaves the defaults set above in
        // place.
        size_t cut = marked.find("&&");
        std::string first = marked.substr(0, cut);
        std::string rest = marked.substr(cut + 2);
        std::string second = rest.substr(0, rest.find("&&"));
        if (second == "ipv6") {
            newServerIp = first;
            family = ADDRESSFAM::IPv6;
        }
    } catch (const std::exception& e) {
        Logger::LogError(std::string("GetIPv6 error: ") + e.what());
        family = ADDRESSFAM::IPv4;
        newServerIp = serverIp;
    }
}

bool SocketTools::OSSupportsIPv6() {
    // Opening an IPv6 socket is the whole test; the answer is kept for the life of the process.
    static const bool supported = [] {
        asio::io_context io;
        asio::ip::tcp::socket s(io);
        asio::error_code ec;
        s.open(asio::ip::tcp::v6(), ec);
        return !ec;
    }();
    return supported;
}

std::optional<std::string> SocketTools::GetIPAddress(const std::string& hostName, ADDRESSFAM family) {
    if (hostName.empty()) return std::nullopt;
    if (family == ADDRESSFAM::IPv6 && !OSSupportsIPv6()) return std::nullopt;
    try {
        asio::ip::tcp::resolver resolver(NetIo::Context());
        auto results = resolver.resolve(hostName, "");
        std::string last;
        for (const auto& entry : results) {
            auto addr = entry.endpoint().address();
            // No break here: a later match overwrites an earlier one, and without a match the
            // result stays empty.
            if ((family == ADDRESSFAM::IPv6) == addr.is_v6()) last = addr.to_string();
        }
        return last;
    } catch (const std::exception& e) {
        Logger::LogError(std::string("GetIPAddress error: ") + e.what());
        return std::string();
    }
}
