/*
 * Writes the sample model to bytes with X2Writer and checks that CVornMdx loads them as a model
 * with three bones.
 */
#include <gtest/gtest.h>

#include "model_format/VornMdx.h"
#include "tools/lib-x2writer/X2Writer.h"

using namespace XFILE;
using namespace XFILE::Reader;

TEST(X2RoundTrip, SampleReads) {
    auto bytes = X2Writer::Write(X2Writer::SampleModel());
    CVornMdx model;
    ASSERT_TRUE(CVornMdx::LoadFromXFile(bytes, model));
    ASSERT_TRUE(model.m_skeleton);
    EXPECT_EQ(model.m_skeleton->GetBoneCount(), 3);
}
