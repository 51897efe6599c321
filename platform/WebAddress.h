#pragma once
// Addresses that scripts and peers hand to the web pages: only web addresses (http or https,
// any letter case, with something after "//") are opened; anything else (javascript:, file:,
// intent:, data: ...) is refused.
#include <string>
#include <string_view>

namespace WebAddress {
bool IsWebAddress(std::string_view url);
// The scheme alone, for a log line (the rest may carry tokens).
std::string SchemeOf(std::string_view url);
}  // namespace WebAddress
