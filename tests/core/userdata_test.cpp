/*
 * Checks which folder the program takes for its data and how installed files reach the user's own
 * copy. ChooseDataFolder picks a path from the folders it is offered, and SyncUserData brings the
 * installed tree into the user's folder and reports what it did. Each test starts with four
 * installed files and no user folder, so the first sync is a first start and later ones act as
 * upgrades.
 */
#include "core/userdata.h"

#include "core/error.h"
#include "core/fileio.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace core;
namespace fs = std::filesystem;

namespace {

class UserData : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::path(::testing::TempDir()) /
               ("userdata_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The path holds no process id and nothing is cleaned up at the end, so what an earlier
        // run left must go first.
        fs::remove_all(root);
        installed = root / "share";
        user = root / "home" / "quoxel";
        fs::create_directories(installed / "maps");
        Put(installed / "quoxel.grpa", "archive v1");
        Put(installed / "quoxel.ini", "defaults");
        Put(installed / "graphics.ini", "catalogue v1");
        Put(installed / "maps" / "a.qmf", "map v1");
    }
    static void Put(const fs::path& p, const std::string& bytes) {
        WriteFileAtomic(p.string(), bytes);
    }
    static std::string Get(const fs::path& p) { return ReadFileBytes(p.string()); }

    fs::path root;
    fs::path installed;
    fs::path user;
};

} // namespace

TEST_F(UserData, ChoosesTheRequestedThenTheCurrentThenThePerUserFolder) {
    const std::string here = (root / "here").string();
    fs::create_directories(here);
    const std::string home = (root / "home").string();
    const std::string share = installed.string();

    // A requested folder wins over all the others and is taken as it stands.
    EXPECT_EQ(ChooseDataFolder("/x", here, share, "", home).folder, "/x");
    // The current folder holds no quoxel.grpa yet, so the choice falls to the folder under home.
    const DataFolderChoice perUser = ChooseDataFolder("", here, share, "", home);
    EXPECT_TRUE(perUser.perUser);
    EXPECT_EQ(perUser.folder, (root / "home" / ".local" / "share" / "quoxel").string());
    EXPECT_EQ(ChooseDataFolder("", here, share, "/xdg", home).folder, "/xdg/quoxel");
    // A relative path in this place is ignored, and the result is the same as for an empty one.
    EXPECT_EQ(ChooseDataFolder("", here, share, "relative", home).folder, perUser.folder);

    // An empty archive will do: the file's presence marks the current folder as a data folder, not
    // its content.
    Put(fs::path(here) / "quoxel.grpa", "");
    EXPECT_EQ(ChooseDataFolder("", here, share, "", home).folder, here);
    EXPECT_FALSE(ChooseDataFolder("", here, share, "", home).perUser);
    // Nothing installed: the current folder, which reports its missing files itself.
    fs::remove(fs::path(here) / "quoxel.grpa");
    EXPECT_EQ(ChooseDataFolder("", here, (root / "none").string(), "", home).folder, here);
}

TEST_F(UserData, FirstStartCopiesEverything) {
    const SyncReport r = SyncUserData(installed.string(), user.string());
    // All four files from SetUp count, including the map in the subfolder.
    EXPECT_EQ(r.copied, 4);
    EXPECT_EQ(Get(user / "maps" / "a.qmf"), "map v1");
    EXPECT_EQ(Get(user / "quoxel.ini"), "defaults");
    EXPECT_TRUE(fs::is_regular_file(user / ".installed"));
}

TEST_F(UserData, UpgradeBringsNewDataAndKeepsTheUsersOwn) {
    // This first sync sets the state against which the second tells the user's changes from new
    // installed data.
    SyncUserData(installed.string(), user.string());
    Put(user / "quoxel.ini", "my settings");
    Put(user / "graphics.ini", "my catalogue");
    Put(user / "maps" / "mine.qmf", "my map");

    // Both INI files have now changed on both sides, and there the user's version wins. The
    // archive changed only in the installed folder, so it may be replaced.
    Put(installed / "quoxel.ini", "new defaults");
    Put(installed / "graphics.ini", "catalogue v2");
    Put(installed / "quoxel.grpa", "archive v2");
    Put(installed / "maps" / "b.qmf", "new level");

    const SyncReport r = SyncUserData(installed.string(), user.string());
    // Copied is b.qmf, updated is the archive, and kept are the two INI files. The unchanged a.qmf
    // and the user's own mine.qmf appear in none of these counts.
    EXPECT_EQ(r.copied, 1);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.kept, 2);
    EXPECT_EQ(Get(user / "quoxel.grpa"), "archive v2");
    EXPECT_EQ(Get(user / "maps" / "b.qmf"), "new level");
    EXPECT_EQ(Get(user / "quoxel.ini"), "my settings");
    EXPECT_EQ(Get(user / "graphics.ini"), "my catalogue");
    EXPECT_EQ(Get(user / "maps" / "mine.qmf"), "my map");

    // A file the user deleted comes back; a second sync with nothing new changes nothing.
    fs::remove(user / "maps" / "a.qmf");
    const SyncReport again = SyncUserData(installed.string(), user.string());
    EXPECT_EQ(again.copied, 1);
    // The archive was brought up to date by the sync before, so it must not be counted again.
    EXPECT_EQ(again.updated, 0);
    EXPECT_EQ(Get(user / "maps" / "a.qmf"), "map v1");
}

TEST_F(UserData, AMissingInstalledFolderIsAnError) {
    EXPECT_THROW(SyncUserData((root / "none").string(), user.string()), IoError);
}
