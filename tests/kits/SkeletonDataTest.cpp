/*
 * Checks how skeleton JSON is parsed into SkeletonData and how a Skeleton built on that data
 * changes skins and attachments. Parsing either yields the data or returns null with a message
 * that goes both to the caller's string and to the log. The valid cases share one hero skeleton,
 * while the refused ones use small documents written inline. No frames are stepped here, so
 * playback plays no part.
 */
#include <gtest/gtest.h>

#include <string>

#include "SkeletonTestData.h"
#include "engine/EngineLog.h"
#include "kits/skeleton/Skeleton.h"
#include "kits/skeleton/SkeletonData.h"

namespace {

TEST(SkeletonDataTest, ReadsBonesSlotsSkinsEventsAndAnimations) {
    std::string error;
    auto d = SkeletonData::parse(kHeroSkeleton, "hero.json", &error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->name(), "hero");
    ASSERT_EQ(d->bones().size(), 3u);
    // Parents are indices into the bone list, and a parent comes before its children.
    EXPECT_EQ(d->bones()[2].parent, 1);
    EXPECT_FLOAT_EQ(d->bones()[2].rotation, 45);
    EXPECT_FLOAT_EQ(d->bones()[2].scaleX, 2);
    EXPECT_FLOAT_EQ(d->bones()[2].scaleY, 1);
    // findSlot gives an index, the same one the skin is asked about below: slot 1 is the weapon,
    // for which gold has an axe.
    EXPECT_EQ(d->findSlot("weapon"), 1);
    EXPECT_EQ(d->slots()[0].attachment, "torso");
    ASSERT_TRUE(d->findSkin("gold"));
    EXPECT_TRUE(d->findSkin("gold")->has(1, "axe"));
    EXPECT_EQ(d->defaultSkin()->name, "default");

    const SkeletonAnimationData* idle = d->findAnimation("idle");
    ASSERT_TRUE(idle);
    EXPECT_FLOAT_EQ(idle->duration, 1.0f);
    ASSERT_EQ(idle->events.size(), 2u);
    EXPECT_FLOAT_EQ(idle->events[0].time, 0.0f);  // sorted by time
    EXPECT_EQ(idle->events[0].intValue, 1);
    const SkeletonAnimationData* attack = d->findAnimation("attack");
    EXPECT_EQ(attack->events[0].intValue, 9);           // the key's own value
    EXPECT_EQ(attack->events[0].stringValue, "slash");  // the event's default
    EXPECT_EQ(d->findAnimation("Attack"), nullptr);     // names are exact
}

// Runs a table of refused documents, each paired with a fragment its error must contain.
TEST(SkeletonDataTest, BadDataGivesAClearError) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Checks run in an order the table relies on: the "other" document also lacks bones, yet the
    // format is what gets reported. Later documents carry just enough valid data to reach their
    // check. Bone "a" names "b", which exists but comes later, so a parent must be declared first
    // and cycles cannot form. 1e300 is a valid double that does not fit a float.
    const Case cases[] = {
        {"{", "not JSON"},
        {"[1]", "the top level must be an object"},
        {R"({"format": "other", "version": 1})", "\"format\" must be \"skeleton\""},
        {R"({"format": "skeleton", "version": 2, "bones": [{"name": "r"}]})", "version 2 is not supported"},
        {R"({"format": "skeleton", "version": 1})", "at least one bone"},
        {R"({"format": "skeleton", "version": 1, "bones": [{"name": "r"}, {"name": "a", "parent": "b"}, {"name": "b", "parent": "r"}]})",
         "bone 1 (\"a\"): the parent \"b\" is not an earlier bone"},
        {R"({"format": "skeleton", "version": 1, "bones": [{"name": "r"}, {"name": "r", "parent": "r"}]})",
         "used twice"},
        {R"({"format": "skeleton", "version": 1, "bones": [{"name": "r", "x": "far"}]})",
         "\"x\" must be a number"},
        {R"({"format": "skeleton", "version": 1, "bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "q"}]})",
         "the bone \"q\" does not exist"},
        {R"({"format": "skeleton", "version": 1, "bones": [{"name": "r"}], "skins": [{"name": "k", "attachments": {"s": ["a"]}}]})",
         "the slot \"s\" does not exist"},
        {R"({"format": "skeleton", "version": 1, "bones": [{"name": "r"}], "animations": [{"name": "a"}]})",
         "\"duration\" is missing"},
        {R"({"format": "skeleton", "version": 1, "bones": [{"name": "r"}], "animations": [{"name": "a", "duration": -1}]})",
         "the duration is negative"},
        {R"({"format": "skeleton", "version": 1, "bones": [{"name": "r"}], "animations": [{"name": "a", "duration": 1, "events": [{"time": 0.5, "name": "boom"}]}]})",
         "the event \"boom\" is not declared"},
        {R"({"format": "skeleton", "version": 1, "bones": [{"name": "r"}], "events": [{"name": "e"}], "animations": [{"name": "a", "duration": 1, "events": [{"time": 2, "name": "e"}]}]})",
         "outside the animation"},
        {R"({"format": "skeleton", "version": 1, "bones": [{"name": "r"}], "events": [{"name": "e", "int": 1.5}]})",
         "32-bit integer"},
        {R"({"format": "skeleton", "version": 1, "bones": [{"name": "r", "y": 1e300}]})", "out of range"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a message logged for an earlier document cannot
        // satisfy this one.
        LogCapture log;
        std::string error;
        EXPECT_EQ(SkeletonData::parse(c.json, "bad.json", &error), nullptr) << c.json;
        // Only a fragment is matched, so the wording around it can change freely.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The name passed to parse must appear in the message, so a user can tell which asset to
        // mend.
        EXPECT_NE(error.find("skeleton data \"bad.json\""), std::string::npos) << error;
        EXPECT_TRUE(log.contains(LogType::Error, c.message));
    }
    // Deep nesting is refused by the parser without recursion.
    std::string deep(200000, '[');
    LogCapture log;
    // One level of recursion per bracket could exhaust the stack at this depth. The name and error
    // string are optional and left out here.
    EXPECT_EQ(SkeletonData::parse(deep), nullptr);
}

// An attachment is looked up in the current skin and then in the default one, and a refused change
// leaves the skeleton as it was.
TEST(SkeletonDataTest, SkinsAndAttachments) {
    auto d = SkeletonData::parse(kHeroSkeleton);
    ASSERT_TRUE(d);
    Skeleton s(d);
    EXPECT_EQ(s.skinName(), "default");
    EXPECT_EQ(s.attachment("torso"), "torso");
    EXPECT_EQ(s.attachment("weapon"), "");
    EXPECT_TRUE(s.setAttachment("weapon", "sword"));  // from the default skin
    // Changing the skin also drops the sword set above, so attachments have to be set after the
    // skin, not before.
    EXPECT_TRUE(s.setSkin("gold"));
    EXPECT_EQ(s.attachment("weapon"), "");  // back to the setup pose
    // The axe comes from gold itself.
    EXPECT_TRUE(s.setAttachment("weapon", "axe"));
    EXPECT_TRUE(s.setAttachment("weapon", "sword"));  // the default skin still serves

    LogCapture log;
    EXPECT_FALSE(s.setSkin("silver"));
    EXPECT_EQ(s.skinName(), "gold");
    // The slot exists but neither skin has a bow for it; the next call fails earlier, on the slot
    // name.
    EXPECT_FALSE(s.setAttachment("weapon", "bow"));
    EXPECT_FALSE(s.setAttachment("shield", "sword"));
    EXPECT_EQ(s.attachment("weapon"), "sword");
    // One error for each of the three refused calls; the successful lookups between them log none.
    EXPECT_EQ(log.count(LogType::Error), 3u);
}

}  // namespace
