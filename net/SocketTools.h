#pragma once
// Address operations of the connections: literal tests, the IPv4/IPv6 choice, name lookup.
#include <optional>
#include <string>

enum class ADDRESSFAM { IPv4 = 0, IPv6 = 1 };

class SocketTools {
public:
    static bool IsIPAddress(const std::string& text);
    // Whether the text contains a dotted quad anywhere.
    static bool ContainsDottedQuad(const std::string& text);
    // For a literal address: the address to use and its family ("a.b.c.d&&ipv6" selects IPv6).
    static void GetIPType(const std::string& serverIp, std::string& newServerIp, ADDRESSFAM& family);
    // The last address of the family in the lookup answer; "" when there is none or the lookup
    // failed; none for an empty host or IPv6 on a device without IPv6.
    static std::optional<std::string> GetIPAddress(const std::string& hostName, ADDRESSFAM family);
    static std::string GetIPv6(const std::string& host) { return host + "&&ipv4"; }
    static bool OSSupportsIPv6();
};
