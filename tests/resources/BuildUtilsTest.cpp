/*
 * Checks two small helpers without a fixture: the version comparison, through a table of cases,
 * and an asynchronous operation that holds no work.
 */
#include <gtest/gtest.h>

#include "engine/Routine.h"
#include "resources/BuildUtils.h"
#include "resources/TestAsync.h"

namespace {

TEST(BuildUtilsTest, ComparesTheFirstThreeVersionParts) {
    struct Case {
        const char* cur;
        const char* next;
        bool newer;
    };
    // A missing or empty part counts as 0: 1..2 reads as 1.0.2, older than 1.0.3. Parts compare as
    // numbers, so 10 beats 9.
    const Case cases[] = {
        {"1.0.0", "1.0.1", true},  {"1.0.1", "1.0.0", false},     {"1.2.3", "1.2.3", false},
        {"1.9.9", "2.0.0", true},  {"1.10.0", "1.9.0", false},    {"1.2", "1.2.1", true},
        {"1.2.0", "1.2", false},   {"1.2.3.9", "1.2.3.1", false}, {"1.2.3", "1.2.3.1", false},
        {"", "0.0.1", true},       {"1.x.0", "1.0.0", false},     {"1.0.0", "1.x.1", true},
        {"9.0.0", "10.0.0", true}, {"1..2", "1.0.3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cur) + " -> " + c.next);
        EXPECT_EQ(BuildUtils::CheckIsNewVersion(c.cur, c.next), c.newer);
    }
}

TEST(BuildUtilsTest, EmptyOperationIsDoneAtOnce) {
    TestAsync op;
    op.OnStart();
    EXPECT_TRUE(op.isDone());
}

}  // namespace
