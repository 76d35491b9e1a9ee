/*
 * Writes a small binary file, loads it as an asset and checks its name and bytes, then checks that
 * a missing file, a folder and an empty path each give an empty reference.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/services/RawByteAsset.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

using RawByteAssets = testing_support::WorldTest;

TEST_F(RawByteAssets, RawByteAssetLoadsAFileAndFailsCleanlyOnAMissingOne) {
    std::string path = testing::TempDir() + "raw_byte_asset_test.bytes";
    {
        std::ofstream out(path, std::ios::binary);
        // The explicit length keeps the zero byte, where writing a C string would stop after three
        // characters.
        out.write("GIF\0\x01", 5);
    }
    Ref<RawByteAsset> a = RawByteAsset::LoadFromFile(path);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Name(), "raw_byte_asset_test");
    ASSERT_EQ(a->Size(), 5u);
    EXPECT_EQ(a->Bytes()[3], 0);
    EXPECT_EQ(a->Bytes()[4], 1);
    std::remove(path.c_str());

    EXPECT_FALSE(RawByteAsset::LoadFromFile(path));
    EXPECT_FALSE(RawByteAsset::LoadFromFile(testing::TempDir())) << "a folder is no file";
    EXPECT_FALSE(RawByteAsset::LoadFromFile(""));
}

}  // namespace
