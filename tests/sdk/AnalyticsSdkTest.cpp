// The analytics SDK's own JSON reader and the uploader hook.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "sdk/AnalyticsSdk.h"

namespace {

// Accepted text is parsed and written back, so the expected JSON also shows what parsing changes:
// of two equal keys the later value wins, {"a":1,"a":2} becoming {"a":2}. Other JSON values,
// cut-off text and anything after the closing brace give no properties.
TEST(AnalyticsSdkReader, OnlyJsonObjectsAreProperties) {
    struct Case {
        const char* text;
        const char* json;  // null: no properties
    } cases[] = {
        {R"({"a":1,"b":"x","c":[true,null],"d":{"e":2.5}})",
         R"({"a":1,"b":"x","c":[true,null],"d":{"e":2.5}})"},
        {"{}", "{}"},
        {R"({"a":1,"a":2})", R"({"a":2})"},
        {"[1,2]", nullptr},
        {"3", nullptr},
        {"\"text\"", nullptr},
        {"", nullptr},
        {"{\"a\":", nullptr},
        {"{\"a\":1} trailing", nullptr},
    };
    for (const auto& c : cases) {
        auto p = AnalyticsSdk::parseProperties(c.text);
        if (!c.json) {
            EXPECT_FALSE(p) << c.text;
        } else {
            ASSERT_TRUE(p) << c.text;
            EXPECT_EQ(AnalyticsSdk::ToJson(*p), c.json);
        }
    }
}

// With an uploader set, flush hands the batch to it and uploads() stays empty.
TEST(AnalyticsSdkUpload, UploaderReceivesEachBatch) {
    Engine::reset();
    std::vector<AnalyticsSdk::Upload> seen;
    AnalyticsSdk::start("p", "https://u.example");
    AnalyticsSdk::setUploader([&](const AnalyticsSdk::Upload& u) { seen.push_back(u); });
    // A fixed clock makes "#time" predictable, so the whole batch can be compared as text.
    AnalyticsSdk::setClock([] { return int64_t{42}; });
    AnalyticsSdk::track("e", {}, std::nullopt, "");
    AnalyticsSdk::flush("p");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(
        seen[0].batch,
        R"([{"#type":"track","#event_name":"e","#time":42,"#distinct_id":"sim-analytics-device","properties":{}}])");
    EXPECT_TRUE(AnalyticsSdk::uploads().empty());
    // A second start under the same name is refused even with another address; only the reset
    // below forgets the name.
    EXPECT_FALSE(AnalyticsSdk::start("p", "x"));  // started once
    Engine::reset();
    EXPECT_FALSE(AnalyticsSdk::started("p"));
}

}  // namespace
