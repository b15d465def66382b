// The run's own files, reached through its folder's descriptor: one who
// may write the temporary folder (without its sticky bit) and renames the
// run's folder, or puts his own in its place, at any moment of the run,
// neither steers a write of the run nor feeds it a file it did not write;
// a step reads only the very file the run wrote.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "all_steps.h"
#include "common/runaway.h"
#include "common/user_name.h"
#include "file_safety/resolved_name.h"
#include "refused_output.h"
#include "temporary_folder.h"
#include "ucal32_fixture.h"

namespace VELDRA_TEST_FILE {

namespace {

// A user other than the one running the tests, for what "another user"
// makes (the tests run as root).
constexpr uid_t kAnotherUser = 65533;

class RunFolderTest : public Ucal32Test {
protected:
    void SetUp() override {
        Ucal32Test::SetUp();
        background_ = write_background("bg.img", {.height = 4, .width = 6});
        data_ = write_text("st.dat", "20.1,9.9,10\n20.4,9.8,20\n");
        temp_ = path("temp");
        std::filesystem::create_directories(temp_);
        ASSERT_EQ(::chmod(temp_.c_str(), 0777), 0);
        private_ = write_text("thesis.txt", "my thesis, chapter 1\n");
    }
    // The three steps in this process (the seams of the library's units
    // reach them here): the code, the refusal's words after it.
    int all(const std::string &out, std::string *words = nullptr) const {
        engine::clear_dll_error();
        ucal32::clear_refusal();
        engine::run_away_called();
        const int code = ucal32::run_all_steps({
            .temp_dir = temp_,
            .data_file = data_,
            .background = background_,
            .relation = "P",
            .pixels = 1,
            .delimiter = ",",
            .missing = "-9999",
            .distance = "20",
            .radius = "1000",
            .stations = 10,
            .output_image = out,
            .image_type = 200,
            .slope = "1",
            .intercept = "0",
        });
        if (words) *words = ucal32::last_refusal();
        return code;
    }
    // The run's folder in the temporary folder: the one entry named
    // "torva-" and six letters.
    std::string runs_folder() const {
        for (const auto &entry : std::filesystem::directory_iterator(temp_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("torva-", 0) == 0 && name.size() == 12) return name;
        }
        return {};
    }
    std::string background_;
    std::string data_;
    std::string temp_;
    std::string private_;
};

// Moments of a run where another user may act: once its folder is made,
// at every event the run lets its caller handle, between the steps of
// each write. The `at`-th calls `act` once.
class Moments {
public:
    explicit Moments(std::function<void()> act) : act_(std::move(act)) {
        sink_.context = this;
        sink_.client = {0, 0, 100, 10};
        sink_.pump = [](void *context) { static_cast<Moments *>(context)->tick(); };
        engine::run_away_setup(&sink_);
    }
    ~Moments() { engine::run_away_setup(nullptr); }
    Moments(const Moments &) = delete;
    Moments &operator=(const Moments &) = delete;

    void start(int at) {
        at_ = at;
        seen_ = 0;
        acted_ = false;
    }
    void tick() {
        if (++seen_ == at_ && !acted_) {
            acted_ = true;
            act_();
        }
    }
    int seen() const { return seen_; }
    bool acted() const { return acted_; }

private:
    std::function<void()> act_;
    Mvp5ProgressSink sink_{};
    int at_ = 0;
    int seen_ = 0;
    bool acted_ = false;
    engine::WriteStepSeam writes_{[this] { tick(); }};
    ucal32::FolderMadeSeam made_{[this](const std::string &) { tick(); }};
};

// At every moment of the run, the run's folder is renamed away with a
// folder of another user's put in its place that holds links named as the
// run's files to a private file; exchanged with his folder holding a ratio
// file and grid of his own; or renamed away with nothing in its place. His
// link is never written through, his folder is never written in and his
// files never read: the run either stops, saying its folder was moved
// away, or makes the very image it makes untouched; its own folder is left
// empty wherever it was moved.
TEST_F(RunFolderTest, AFolderMovedAtAnyMomentNeitherTakesAWriteNorFeedsARead) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a folder or a link to another user";
    const std::string out = path("rain.img");
    ASSERT_EQ(all(out), 0);
    const std::string reference = read_bytes(out);
    std::filesystem::remove(out);
    ASSERT_TRUE(entries(temp_).empty());
    // His own ratio file and grid, of other values: an image from them is
    // another.
    const std::string his = path("his");
    std::filesystem::create_directories(his);
    const std::string his_data = write_text("his.dat", "20.1,9.9,90\n20.4,9.8,70\n");
    ASSERT_EQ(ratio(his_data, his + "/torva_ratio.dat", background_, "P", 1, ",", "N"), 0);
    ASSERT_EQ(grid(his + "/torva_ratio.dat", his + "/torva_grid.grd", background_, "20", "1000", 10), 0);
    ASSERT_EQ(image(his + "/torva_grid.grd", path("his.img"), background_), 0);
    ASSERT_NE(read_bytes(path("his.img")), reference);
    const std::string his_ratio = read_bytes(his + "/torva_ratio.dat");
    const std::string his_grid = read_bytes(his + "/torva_grid.grd");
    const std::string thesis = read_bytes(private_);

    struct Case {
        const char *name;
        // Acts on the run's folder `made` (a name in the temporary
        // folder); answers where the run's own folder now lies.
        std::function<std::string(const std::string &made)> act;
        // What stands in the run's place afterwards, as it was put there.
        std::function<void(const std::string &place)> check_place;
    };
    const Case cases[] = {
        {"renamed, his folder with links in its place",
         [&](const std::string &made) {
             const std::string away = made + ".x";
             std::filesystem::rename(made, away);
             std::filesystem::create_directory(made);
             for (const char *leaf : {"torva_ratio.dat", "torva_grid.grd"}) {
                 const std::string link = made + "/" + leaf;
                 std::filesystem::create_symlink(private_, link);
                 EXPECT_EQ(::lchown(link.c_str(), kAnotherUser, kAnotherUser), 0);
             }
             EXPECT_EQ(::chown(made.c_str(), kAnotherUser, kAnotherUser), 0);
             return away;
         },
         [&](const std::string &place) {
             EXPECT_EQ(entries(place), (std::set<std::string>{"torva_ratio.dat", "torva_grid.grd"}));
             for (const char *leaf : {"torva_ratio.dat", "torva_grid.grd"})
                 EXPECT_TRUE(std::filesystem::is_symlink(place + "/" + leaf)) << leaf;
         }},
        {"exchanged with his folder holding his ratio file and grid",
         [&](const std::string &made) {
             const std::string his_here = temp_ + "/his";
             if (!exists(his_here)) std::filesystem::copy(his, his_here);
             EXPECT_EQ(::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, his_here.c_str(), RENAME_EXCHANGE), 0);
             return his_here;
         },
         [&](const std::string &place) {
             EXPECT_EQ(read_bytes(place + "/torva_ratio.dat"), his_ratio);
             EXPECT_EQ(read_bytes(place + "/torva_grid.grd"), his_grid);
         }},
        {"renamed away, nothing in its place",
         [&](const std::string &made) {
             std::filesystem::rename(made, made + ".x");
             return made + ".x";
         },
         [&](const std::string &place) { EXPECT_FALSE(exists(place)); }},
    };
    for (const Case &c : cases) {
        std::string made, moved;
        Moments moments([&] {
            made = temp_ + "/" + runs_folder();
            moved = c.act(made);
        });
        // The moments of a run left alone.
        moments.start(0);
        ASSERT_EQ(all(out), 0);
        const int count = moments.seen();
        ASSERT_GE(count, 10);
        std::set<int> codes;
        for (int at = 1; at <= count; ++at) {
            SCOPED_TRACE(std::string(c.name) + " at moment " + std::to_string(at));
            std::filesystem::remove(out);
            moments.start(at);
            std::string words;
            const int code = all(out, &words);
            ASSERT_TRUE(moments.acted());
            codes.insert(code);
            EXPECT_EQ(read_bytes(private_), thesis);
            c.check_place(made);
            if (code == 0) {
                EXPECT_EQ(read_bytes(out), reference);
            } else {
                EXPECT_FALSE(exists(out));
                EXPECT_NE(words.find("the folder of the temporary files " + made + " was moved away"),
                          std::string::npos)
                    << code << " " << words;
            }
            // The run's own folder, wherever it went, holds nothing of the
            // run's.
            EXPECT_TRUE(entries(moved).empty());
            std::filesystem::remove_all(temp_);
            std::filesystem::create_directories(temp_);
        }
        // It was moved before each step, and during the last.
        EXPECT_EQ(
            codes,
            (std::set<int>{0, UCAL32_CANNOT_CREATE_RATIO, UCAL32_CANNOT_CREATE_GRID, UCAL32_CANNOT_CREATE_IMAGE}));
    }
}

// The image of the run is compared with the run's grid as the file the
// run reads, whatever its name: an output named (through a link) into the
// run's folder is refused, the grid is not replaced by the image, and
// nothing is left there.
TEST_F(RunFolderTest, AnOutputNamedIntoTheRunsFolderIsRefused) {
    const std::string out = path("rain.img");
    const ucal32::FolderMadeSeam seam(
        [&](const std::string &name) { std::filesystem::create_symlink(temp_ + "/" + name + "/torva_grid.grd", out); });
    std::string words;
    EXPECT_EQ(all(out, &words), UCAL32_CANNOT_CREATE_IMAGE);
    EXPECT_EQ(words, "Output file \"" + out + "\" is also an input of the command.");
    EXPECT_TRUE(std::filesystem::is_symlink(out));
    EXPECT_TRUE(entries(temp_).empty());
}

// The folder just made is opened by its name once, and only when what
// stands there is that folder: another user's folder, a folder of this
// user's that holds a file (another run's), a link or nothing put in its
// place before it is opened refuses the run, the words saying whose stands
// there, and whatever stands there is left as it was.
TEST_F(RunFolderTest, AFolderPutInPlaceOfTheOneJustMadeIsLeftAsItIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a folder or a link to another user";
    const std::string his = ", and another (" + engine::user_name(kAnotherUser) + "'s) stands in its place";
    const struct {
        const char *name;
        std::function<void(const std::string &made)> put;
        std::string words;  // after "... was moved away"
        mode_t mode;        // of what stands in its place; 0: nothing does
    } cases[] = {
        {"his empty folder",
         [](const std::string &made) {
             std::filesystem::create_directory(made);
             EXPECT_EQ(::chmod(made.c_str(), 0777), 0);
             EXPECT_EQ(::chown(made.c_str(), kAnotherUser, kAnotherUser), 0);
         },
         his,
         S_IFDIR | 0777},
        {"a folder of this user's that holds a file",
         [&](const std::string &made) {
             std::filesystem::create_directory(made);
             EXPECT_EQ(::chmod(made.c_str(), 0700), 0);
             write_bytes(made + "/torva_ratio.dat", "a ratio file of another run");
         },
         ", and another stands in its place",
         S_IFDIR | 0700},
        {"his link to a private folder",
         [&](const std::string &made) {
             std::filesystem::create_directory_symlink(path(""), made);
             EXPECT_EQ(::lchown(made.c_str(), kAnotherUser, kAnotherUser), 0);
         },
         his,
         S_IFLNK | 0777},
        {"nothing", [](const std::string &) {}, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string made;
        {
            const ucal32::FolderMadeSeam seam([&](const std::string &name) {
                made = temp_ + "/" + name;
                std::filesystem::rename(made, made + ".x");
                c.put(made);
            });
            ucal32::clear_refusal();
            const ucal32::TemporaryFolder folder(temp_);
            EXPECT_FALSE(folder.made());
        }
        EXPECT_EQ(ucal32::last_refusal(), "the folder of the temporary files " + made + " was moved away" + c.words);
        struct stat st {};
        EXPECT_EQ(::lstat(made.c_str(), &st) == 0 ? st.st_mode : 0, c.mode);
        if (c.mode == (S_IFDIR | 0700)) {
            EXPECT_EQ(entries(made), std::set<std::string>{"torva_ratio.dat"});
        }
        // The folder made, empty, where it was moved.
        EXPECT_TRUE(entries(made + ".x").empty());
        std::filesystem::remove_all(temp_);
        std::filesystem::create_directories(temp_);
    }
}

// A step reads a file of the run only through the folder's descriptor and
// only as the run wrote it: the folder exchanged for another still reads
// the run's own; a file put in the place of the run's (by the run's own
// user, the only other who may) or one the run never wrote is refused,
// the words naming it.
TEST_F(RunFolderTest, AStepReadsOnlyTheFileTheRunWrote) {
    const std::string other = path("other");
    const struct {
        const char *name;
        std::function<void(const std::string &made)> act;
        std::string read;   // what is read, or
        std::string words;  // the end of the refusal
    } cases[] = {
        {"left alone", [](const std::string &) {}, "ours", ""},
        {"the folder exchanged for another",
         [&](const std::string &made) {
             EXPECT_EQ(::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE), 0);
         },
         "ours",
         ""},
        {"the file replaced in the folder",
         [&](const std::string &made) {
             write_bytes(made + "/forged", "forged");
             std::filesystem::rename(made + "/forged", made + "/ratios");
         },
         "",
         "/ratios is not the one it wrote there"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(other);
        write_bytes(other + "/ratios", "forged");
        ucal32::clear_refusal();
        {
            ucal32::TemporaryFolder folder(temp_);
            ASSERT_TRUE(folder.made());
            engine::OutputFile out;
            ASSERT_TRUE(folder.create(out, "ratios", true));
            out.text().write_line("ours");
            ASSERT_TRUE(folder.commit(out));
            c.act(folder.path());
            engine::TextFile file;
            std::string line;
            if (c.read.empty()) {
                EXPECT_FALSE(folder.open(file, "ratios"));
                const std::string &words = ucal32::last_refusal();
                EXPECT_EQ(words.rfind("the run's file " + folder.path(), 0), 0u) << words;
                EXPECT_TRUE(words.ends_with(c.words)) << words;
            } else {
                ASSERT_TRUE(folder.open(file, "ratios"));
                EXPECT_TRUE(file.read_line(line));
                EXPECT_EQ(line, c.read);
            }
            // A file the run never wrote.
            EXPECT_FALSE(folder.open(file, "grid"));
            EXPECT_EQ(ucal32::last_refusal(),
                      "the run's file " + folder.path() + "/grid cannot be read: No such file or directory");
        }
        // The other folder, in the run's place, as it was.
        for (const auto &entry : std::filesystem::directory_iterator(temp_))
            EXPECT_EQ(read_bytes(entry.path().string() + "/ratios"), "forged");
        std::filesystem::remove_all(temp_);
        std::filesystem::remove_all(other);
        std::filesystem::create_directories(temp_);
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
