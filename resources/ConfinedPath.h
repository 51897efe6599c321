#pragma once
// The one gate for every file path built from outside data (file-list entries, download keys and
// URLs, bundle names): a relative path is accepted only when each of its "/"-separated segments
// is a plain name, so joining it to a root can never reach outside that root.
#include <optional>
#include <string>
#include <string_view>

class ConfinedPath {
public:
    // Empty text when rel is a safe relative path, else why it is not.
    static std::string Check(std::string_view rel);

    // root + rel when rel passes Check; nullopt with the reason in *why otherwise. root is used as
    // given (callers pass folder texts ending in "/").
    static std::optional<std::string> Join(std::string_view root, std::string_view rel,
                                           std::string* why = nullptr);

    // The rest of text after base when text begins with base; nullopt otherwise. A base that
    // appears again later in the text is not touched.
    static std::optional<std::string_view> StripPrefix(std::string_view text, std::string_view base);

    // StripPrefix followed by Join: the confined file under root for a URL below base.
    static std::optional<std::string> Rebase(std::string_view url, std::string_view base,
                                             std::string_view root, std::string* why = nullptr);
};
