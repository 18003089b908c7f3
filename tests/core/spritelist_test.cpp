/*
 * Loads sprites from a list file in a temporary folder and checks what lands in the sprite table.
 * Each line of sprites.ini gives a name and a source, which is a file in the folder or, after an
 * @, an entry of quoxel.grpa. Sprites are numbered from 1 in the order of the lines. A test must
 * put its files in place before it calls LoadSprites.
 */
#include "core/spritelist.h"

#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace core;
namespace fs = std::filesystem;

namespace {

std::string TileBytes(uint32_t seed) {
    // The length is given because the magic ends in a zero byte, at which a plain conversion from
    // the literal would stop. The two 12s that follow are the largest column and row, so the tile
    // is 13 by 13.
    std::string out("T24\0", 4);
    PutU32LE(out, 12);
    PutU32LE(out, 12);
    for (int i = 0; i < TilePixels; ++i)
        PutU32LE(out, seed * 1000 + uint32_t(i));
    return out;
}

class SpriteList : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep tests apart when several run at the same time.
        dir = fs::temp_directory_path() /
              ("spritelist_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        options.Folder = dir.string();
    }
    void TearDown() override { fs::remove_all(dir); }
    void Put(const std::string& name, const std::string& bytes) {
        WriteFileAtomic((dir / name).string(), bytes);
    }
    fs::path dir;
    CatalogueOptions options;
    std::unique_ptr<SpriteTable> table = std::make_unique<SpriteTable>();
};

TEST_F(SpriteList, ReadsFilesAndArchiveEntriesInLineOrder) {
    Put("one.t24", TileBytes(1));
    Put("quoxel.grpa", EncodeArchive({{"sprites\\two.t24", TileBytes(2)}}));
    // The comment and the empty line take no sprite number, and the third field of a line is
    // ignored.
    Put("sprites.ini", "# sprites\r\n\r\nfirst,one.t24,unused\r\nsecond,@sprites\\two.t24\r\n");
    LoadSprites(*table, options);
    ASSERT_EQ(table->SpriteCount, 2);
    EXPECT_EQ(table->SpriteImages[1].Name, "first");
    EXPECT_EQ(table->SpriteImages[1].Pixels[5], 1005u);
    EXPECT_EQ(table->SpriteImages[2].Name, "second");
    // Pixel 168 is the last of 13 * 13, and seed 2 makes it 2 * 1000 + 168.
    EXPECT_EQ(table->SpriteImages[2].Pixels[168], 2168u);
    EXPECT_EQ(table->Get(3), nullptr);
}

TEST_F(SpriteList, LinesBeyondThe128thAreIgnored) {
    Put("s.t24", TileBytes(3));
    std::string list;
    // Two lines more than the table takes. All name the same file, which is allowed, and the
    // surplus is dropped without a fault.
    for (int i = 1; i <= 130; ++i)
        list += "s" + std::to_string(i) + ",s.t24\r\n";
    Put("sprites.ini", list);
    LoadSprites(*table, options);
    EXPECT_EQ(table->SpriteCount, 128);
    EXPECT_EQ(table->SpriteImages[128].Name, "s128");
}

TEST_F(SpriteList, AFaultStopsTheLoadKeepingWhatCameBefore) {
    EXPECT_THROW(LoadSprites(*table, options), IoError); // no list
    Put("a.t24", TileBytes(4));
    // A whole tile needs 12 + 169 * 4 = 688 bytes, so 100 are too few.
    Put("short.t24", TileBytes(5).substr(0, 100));
    Put("sprites.ini", "a,a.t24\r\nb,short.t24\r\nc,a.t24\r\n");
    EXPECT_THROW(LoadSprites(*table, options), IoError);
    // The good third line is not reached, because loading ends at the fault in the second.
    EXPECT_EQ(table->SpriteCount, 1);
    Put("sprites.ini", "a,a.t24\r\nb,missing.t24\r\n");
    EXPECT_THROW(LoadSprites(*table, options), IoError);
    // Still 1 and not 2: a new load starts the table afresh instead of adding to the sprites
    // already there.
    EXPECT_EQ(table->SpriteCount, 1);
}

} // namespace
