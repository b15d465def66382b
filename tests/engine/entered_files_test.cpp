// The table of the files that a signal ending the process removes: its
// folders (a run's own, entered with the files made in it) go after its
// files, whatever order they were entered in, and only while their name
// still leads to the folder entered.
#include "file_safety/entered_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

class EnteredFiles : public TempDirTest {
protected:
    // Makes the folder `name` and enters it: its slot.
    int made_and_entered(const std::string &name) {
        std::filesystem::create_directory(path(name));
        struct stat st {};
        EXPECT_EQ(::stat(path(name).c_str(), &st), 0);
        const int parent = ::open(path("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int slot = enter_folder_at(parent, name, identity_of(st));
        ::close(parent);
        return slot;
    }
};

TEST_F(EnteredFiles, AFolderGoesAfterItsFilesAndOnlyTheFolderEntered) {
    // Entered before the file made in it.
    const int run = made_and_entered("run");
    ASSERT_GE(run, 0);
    write_bytes(path("run/torva_ratio.dat"), "ratios");
    const int folder = ::open(path("run").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int file = enter_temporary_at(folder, "torva_ratio.dat");
    ::close(folder);
    ASSERT_GE(file, 0);
    remove_entered_temporaries();
    EXPECT_FALSE(std::filesystem::exists(path("run")));
    release_temporary(file);
    release_temporary(run);

    // Moved away, and another folder put in its place: neither goes.
    const int moved = made_and_entered("run");
    ASSERT_GE(moved, 0);
    std::filesystem::rename(path("run"), path("moved"));
    std::filesystem::create_directory(path("run"));
    remove_entered_temporaries();
    EXPECT_TRUE(std::filesystem::is_directory(path("run")));
    EXPECT_TRUE(std::filesystem::is_directory(path("moved")));
    release_temporary(moved);

    // A folder that still holds a file not entered stays, with the file.
    const int full = made_and_entered("full");
    ASSERT_GE(full, 0);
    write_bytes(path("full/kept.txt"), "kept");
    remove_entered_temporaries();
    EXPECT_EQ(read_bytes(path("full/kept.txt")), "kept");
    release_temporary(full);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
