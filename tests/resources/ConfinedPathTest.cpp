/*
 * Checks the rules that keep a joined path below its root. Join takes a relative path and either
 * appends it to the root or refuses it with a reason; StripPrefix cuts a server base off an
 * address, and Rebase does both steps in turn.
 */
#include "resources/ConfinedPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PathCase {
    std::string rel;
    bool ok;
};

TEST(ConfinedPath, AcceptsPlainRelativePathsAndRejectsHostileOnes) {
    // Dot segments are refused, not resolved: "a/.." fails although it climbs no higher than the
    // root. The explicit length 3 keeps the zero byte in the string; without it the case would
    // shrink to "a", which is accepted.
    const PathCase cases[] = {
        {"assetbundle/lua.assetbundle", true},
        {"a", true},
        {"dir/sub/file.x2", true},
        {"..file", true},  // a name that merely starts with dots
        {"file..", true},
        {"", false},
        {"/etc/passwd", false},
        {"../escape", false},
        {"a/../../escape", false},
        {"a/..", false},
        {"./a", false},
        {"a/./b", false},
        {"a//b", false},
        {"a/", false},
        {"a\\..\\b", false},
        {"C:/windows", false},
        {"c:file", false},
        {std::string("a\0b", 3), false},
        {"http://host/base/x", false},
    };
    for (const auto& c : cases) {
        std::string why;
        auto joined = ConfinedPath::Join("/root/", c.rel, &why);
        EXPECT_EQ(joined.has_value(), c.ok) << "path: " << c.rel;
        if (c.ok) {
            EXPECT_EQ(*joined, "/root/" + c.rel);
        } else {
            EXPECT_FALSE(why.empty()) << c.rel;
        }
    }
}

TEST(ConfinedPath, StripsTheServerBaseOnlyAsAPrefix) {
    const std::string base = "http://h/res/android/1/";
    EXPECT_EQ(ConfinedPath::StripPrefix(base + "a/b.bin", base).value(), "a/b.bin");
    EXPECT_FALSE(ConfinedPath::StripPrefix("http://other/" + base + "a", base).has_value());
    // An empty base would be a prefix of every string, so it counts as no match.
    EXPECT_FALSE(ConfinedPath::StripPrefix("a", "").has_value());
    // A base that appears twice stays in the rest, which then fails the path check.
    EXPECT_FALSE(ConfinedPath::Rebase(base + base + "a.bin", base, "/cache/").has_value());
    EXPECT_EQ(ConfinedPath::Rebase(base + "x/a.bin", base, "/cache/").value(), "/cache/x/a.bin");
    std::string why;
    // The address fails at the prefix step here, and the reason must still reach the caller.
    EXPECT_FALSE(ConfinedPath::Rebase("http://elsewhere/a.bin", base, "/cache/", &why).has_value());
    EXPECT_FALSE(why.empty());
}

}  // namespace
