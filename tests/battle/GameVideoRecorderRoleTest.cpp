// The role a recording is saved as: the battle link's first frames can be recorded on the receive
// thread before the main thread passed on the role id the login set in the same frame.
#include <gtest/gtest.h>

#include "battle/GameVideoRecorder.h"
#include "net/sSocketData.h"

namespace {

TEST(GameVideoRecorderRole, ARecordingBegunBeforeTheRoleIdArrivedIsSavedAsThatRole) {
    Saroq::GameVideoRecorder r;
    sSocketData d;
    d._protocallType = 1042;  // the link answer, first frame of a battle link
    d._data = MakeBytes({});
    r.RecodeGameStateMassage(d);  // no role id passed on yet
    r.SetRoleID(90001);
    d._protocallType = 1022;
    r.RecodeGameStateMassage(d);
    auto first = r.Take();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->msgs.size(), 2u);
    EXPECT_EQ(first->roleid, 90001u);

    // A recording begun with a role keeps it when another role is passed on later.
    r.RecodeGameStateMassage(d);
    r.SetRoleID(5);
    auto second = r.Take();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->roleid, 90001u);
    EXPECT_FALSE(r.Take());  // nothing recorded since
}

}  // namespace
