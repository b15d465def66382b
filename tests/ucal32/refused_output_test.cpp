// A step's output that cannot be written, for a full disk among other
// reasons: the step's code, and the refusal's words saying which file and
// the system's reason; nothing of it left behind.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "common/files.h"
#include "ucal32_fixture.h"

namespace VELDRA_TEST_FILE {

namespace {

// SetUp runs the first two steps, making r.dat and g.grd, so each case can fail one step alone
// with its input already in place; ASSERT stops the test if either step fails.
class FullDiskTest : public Ucal32Test {
protected:
    void SetUp() override {
        Ucal32Test::SetUp();
        background_ = write_background("bg.img", {.height = 21, .width = 31});
        data_ = write_text("st.dat", "21,9,10\n22,8.5,20\n");
        ASSERT_EQ(ratio(data_, path("r.dat"), background_), 0);
        ASSERT_EQ(grid(path("r.dat"), path("g.grd"), background_), 0);
    }
    int all(const std::string &temp, const std::string &out) const { return all_steps(temp, data_, background_, out); }
    std::string background_;
    std::string data_;
};

// Every write of every step fails from the n-th on, as on a full disk.
TEST_F(FullDiskTest, AFailedWriteGivesTheFileAndTheSystemsReason) {
    // The temporary folder starts empty, and each case checks it is empty again, so a failed run
    // leaves no temporary file behind.
    const std::string temp = path("temp");
    std::filesystem::create_directories(temp);
    // The system's reason for a full disk, as it ends every refusal here, with a closing period.
    const std::string full = ": No space left on device.";
    const struct {
        const char *name;
        long from;  // the write that fails first
        std::function<int()> call;
        int code;
        std::string words;  // the refusal's start (which file), the reason follows
        std::string output;
    } cases[] = {
        {"the ratio file",
         1,
         [&] { return ratio(data_, path("r2.dat"), background_); },
         UCAL32_CANNOT_CREATE_RATIO,
         "Unable to write file \"" + path("r2.dat") + "\"",
         path("r2.dat")},
        {"the grid's header",
         1,
         [&] { return grid(path("r.dat"), path("g2.grd"), background_); },
         UCAL32_GRID_HEADER,
         "Unable to write file \"" + path("g2.grd") + "\"",
         path("g2.grd")},
        {"a row of the grid",
         2,
         [&] { return grid(path("r.dat"), path("g2.grd"), background_); },
         UCAL32_CANNOT_CREATE_GRID,
         "Unable to write file \"" + path("g2.grd") + "\"",
         path("g2.grd")},
        {"the image's header",
         1,
         [&] { return image(path("g.grd"), path("o.img"), background_); },
         UCAL32_CANNOT_CREATE_IMAGE,
         "Unable to write image header",
         path("o.img")},
        {"a row of the image",
         3,
         [&] { return image(path("g.grd"), path("o.img"), background_); },
         UCAL32_CANNOT_CREATE_IMAGE,
         "Unable to write file \"" + path("o.img") + "\"",
         path("o.img")},
        {"the run's ratio file",
         1,
         [&] { return all(temp, path("o.img")); },
         UCAL32_CANNOT_CREATE_RATIO,
         "Unable to write file \"" + temp + "/torva-",
         path("o.img")},
        {"the assisted run's settings",
         1,
         [&] {
             return CalAssisted(data_.c_str(), 0, background_.c_str(), path("o.img").c_str(), "-9999", temp.c_str());
         },
         UCAL32_CANNOT_CREATE_RATIO,
         "Unable to write file \"" + temp + "/assist.ini\"",
         temp + "/assist.ini"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int code = 0;
        {
            // The failing writes are limited to the block, so that refusal() and the file checks
            // after it run with writes working again.
            const engine::FailWritesFrom full_disk(c.from);
            code = c.call();
        }
        EXPECT_EQ(code, c.code);
        const std::string words = refusal();
        // rfind at position 0 answers 0 only when the words begin with the case's text, which
        // names the file; the reason is checked at the end.
        EXPECT_EQ(words.rfind(c.words, 0), 0u) << words;
        EXPECT_TRUE(words.ends_with(full)) << words;
        // The output the step began is not left behind, whichever write failed.
        EXPECT_FALSE(exists(c.output));
        EXPECT_TRUE(std::filesystem::is_empty(temp));
    }
}

// A tmpfs mounted for the test (as root), filled up.
class FullFileSystem {
public:
    explicit FullFileSystem(const std::string &folder) : folder_(folder) {
        std::filesystem::create_directories(folder);
        // Mounting needs root; when mount fails, mounted_ stays false, nothing is filled, and the
        // test skips.
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=1777") == 0;
        if (!mounted_) return;
        std::FILE *fill = std::fopen((folder + "/fill").c_str(), "wb");
        const std::string block(4096, 'x');
        // Blocks of 4096 bytes are written and flushed one by one until a write or flush fails, so
        // at most 16 fit in the 64k file system and it is left full.
        while (fill && std::fwrite(block.data(), 1, block.size(), fill) == block.size() && std::fflush(fill) == 0) {}
        if (fill) std::fclose(fill);
    }
    ~FullFileSystem() {
        // MNT_DETACH unmounts even if something still holds a file there.
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    // Copying is refused so that a single object unmounts the folder.
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;
    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

// A temporary folder on a full file system: the run says which file could
// not be written, and why, and leaves nothing there.
TEST_F(FullDiskTest, ARunOnAFullFileSystemSaysWhy) {
    const std::string small = path("small");
    const FullFileSystem full(small);
    // errno still holds mount's reason, since the skip follows the failed mount.
    if (!full.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
    EXPECT_EQ(all(small, path("o.img")), UCAL32_CANNOT_CREATE_RATIO);
    const std::string words = refusal();
    EXPECT_EQ(words.rfind("Unable to write file \"" + small + "/torva-", 0), 0u) << words;
    // The file that could not be written is torva_ratio.dat inside the run's own torva- folder.
    EXPECT_TRUE(words.ends_with("/torva_ratio.dat\": No space left on device.")) << words;
    EXPECT_FALSE(exists(path("o.img")));
    // Only the "fill" file remains: the run removed its folder and its ratio file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(small), {}), 1);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
