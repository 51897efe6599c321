/*
 * Decides whether a text is an http or https address. SchemeOf cuts out and lower-cases the part
 * before the first colon, and IsWebAddress then checks what follows it.
 */
#include "platform/WebAddress.h"

#include <cctype>

namespace WebAddress {

std::string SchemeOf(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 32) return std::string();
    std::string s;
    for (char c : url.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::string();
        s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

bool IsWebAddress(std::string_view url) {
    const std::string scheme = SchemeOf(url);
    if (scheme != "http" && scheme != "https") return false;
    std::string_view rest = url.substr(scheme.size() + 1);
    if (rest.substr(0, 2) != "//" || rest.size() <= 2) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;  // no control characters
    const char first = rest[2];
    return first != '/' && first != '?' && first != '#';
}

}  // namespace WebAddress
