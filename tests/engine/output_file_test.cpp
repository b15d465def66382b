#include "common/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/pending_error.h"
#include "common/runaway.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class OutputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("veldra_output_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        clear_dll_error();
        run_away_setup(nullptr);
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
        clear_dll_error();
        run_away_setup(nullptr);
    }
    std::string path(const char *name) const { return (dir_ / name).string(); }
    static void put(const std::string &p, const std::string &bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    static std::string get(const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every name in the directory: a temporary file left behind shows here.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

}  // namespace

TEST_F(OutputFiles, CommitReplacesTheOutputAndLeavesNoTemporaryFile) {
    put(path("out.img"), "old contents");
    OutputFile out;
    ASSERT_TRUE(out.create(path("out.img")));
    EXPECT_EQ(out.binary().name(), path("out.img"));
    EXPECT_EQ(get(path("out.img")), "old contents");  // untouched while writing
    ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(get(path("out.img")), "new");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.img"});
}

TEST_F(OutputFiles, FailureCancelOrNoCommitKeepTheOldOutput) {
    enum Ending { kPendingError, kStopRequested, kDestroyed, kDiscarded };
    for (Ending ending : {kPendingError, kStopRequested, kDestroyed, kDiscarded}) {
        SCOPED_TRACE(ending);
        put(path("out.img"), "old");
        {
            OutputFile out;
            ASSERT_TRUE(out.create(path("out.img")));
            ASSERT_TRUE(file_write_exactly(out.binary(), "partial", 7));
            if (ending == kPendingError) set_dll_error("failed", "test");
            if (ending == kStopRequested) run_away_cancel();
            if (ending == kDiscarded) out.discard();
            if (ending != kDestroyed) {
                EXPECT_FALSE(out.commit());
            }
        }
        EXPECT_EQ(get(path("out.img")), "old");
        EXPECT_EQ(entries(), std::vector<std::string>{"out.img"});
        clear_dll_error();
        run_away_setup(nullptr);
    }
}

TEST_F(OutputFiles, AFailedCommandCreatesNoOutput) {
    {
        OutputFile out;
        ASSERT_TRUE(out.create(path("new.img")));
        set_dll_error("failed", "test");
        out.commit();
    }
    EXPECT_TRUE(entries().empty());
}

TEST_F(OutputFiles, AnOutputThatIsAnInputIsRefusedWhateverItsSpelling) {
    put(path("in.img"), "input");
    fs::create_symlink(path("in.img"), path("link.img"));
    const std::string dotted = (dir_ / "." / "in.img").string();
    for (const std::string &name : {path("in.img"), dotted, path("link.img")}) {
        SCOPED_TRACE(name);
        OutputFile out;
        EXPECT_FALSE(out.create(name, {path("other.img"), path("in.img")}));
        EXPECT_EQ(dll_error_message(), "Output file \"" + name + "\" is also an input of the command.");
        EXPECT_EQ(get(path("in.img")), "input");
        clear_dll_error();
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"in.img", "link.img"}));
}

TEST_F(OutputFiles, ALinkedOutputReplacesTheFileItPointsTo) {
    put(path("real.img"), "old");
    fs::create_symlink("real.img", path("link.img"));
    OutputFile out;
    ASSERT_TRUE(out.create(path("link.img")));
    ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
    ASSERT_TRUE(out.commit());
    EXPECT_TRUE(fs::is_symlink(path("link.img")));
    EXPECT_EQ(get(path("real.img")), "new");
}

TEST_F(OutputFiles, UpdateStartsFromACopyAndKeepsThePermissions) {
    put(path("hdr.img"), "0123456789");
    ::chmod(path("hdr.img").c_str(), 0640);
    OutputFile out;
    ASSERT_TRUE(out.update(path("hdr.img")));
    out.binary().seek(2);
    ASSERT_TRUE(file_write_exactly(out.binary(), "ab", 2));
    EXPECT_EQ(get(path("hdr.img")), "0123456789");
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(get(path("hdr.img")), "01ab456789");
    struct stat st {};
    ::stat(path("hdr.img").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(OutputFiles, TextOutputsAreWrittenWholeToo) {
    put(path("t.txt"), "old\r\n");
    OutputFile out;
    ASSERT_TRUE(out.create_text(path("t.txt")));
    out.text().write_line("a");
    out.text().write_line("b");
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(get(path("t.txt")), "a\r\nb\r\n");
}

TEST_F(OutputFiles, RefusedNamesSayWhy) {
    put(path("ro.img"), "keep");
    ::chmod(path("ro.img").c_str(), 0444);
    fs::create_directories(path("folder"));
    struct Case {
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {"", "No file specified."},
        {path("ro.img"), "File \"" + path("ro.img") + "\" is read-only."},
        {path("folder"), "Unable to open file \"" + path("folder") + "\"."},
        {path("missing/dir/out.img"), "Unable to open file \"" + path("missing/dir/out.img") + "\"."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutputFile out;
        EXPECT_FALSE(out.create(c.name));
        EXPECT_EQ(dll_error_message(), c.message);
        EXPECT_EQ(dll_error_routine(), "Common.OpenFile");
        clear_dll_error();
    }
    EXPECT_EQ(get(path("ro.img")), "keep");
}

TEST_F(OutputFiles, AFailedRenameSetsTheErrorAndLeavesNoTemporaryFile) {
    OutputFile out;
    ASSERT_TRUE(out.create(path("out.img")));
    ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
    // Something else took the name meanwhile: a folder cannot be replaced.
    fs::create_directories(path("out.img/inside"));
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(dll_status(), 0);
    EXPECT_EQ(dll_error_routine(), "Common.CloseFile");
    EXPECT_TRUE(fs::is_directory(path("out.img/inside")));
    EXPECT_EQ(entries(), std::vector<std::string>{"out.img"});
}

TEST_F(OutputFiles, AnErrorPendingFromBeforeDoesNotDiscardTheOutput) {
    // The host has not fetched an older error yet: the command's own work
    // decides.
    set_dll_error("older", "test");
    OutputFile out;
    ASSERT_TRUE(out.create(path("out.img")));
    ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(get(path("out.img")), "new");
    EXPECT_EQ(dll_error_message(), "older");
}

TEST_F(OutputFiles, AChangeInPlaceRefusesItsInputsToo) {
    put(path("dest.img"), "destination");
    fs::create_symlink(path("dest.img"), path("link.img"));
    OutputFile out;
    EXPECT_FALSE(out.update(path("dest.img"), {path("link.img")}));
    EXPECT_EQ(dll_error_message(), "Output file \"" + path("dest.img") + "\" is also an input of the command.");
    EXPECT_EQ(get(path("dest.img")), "destination");
    clear_dll_error();
    // A missing file starts empty, and is created only by the commit.
    ASSERT_TRUE(out.update(path("new.img"), {path("dest.img")}));
    EXPECT_EQ(out.binary().size(), 0);
    EXPECT_FALSE(fs::exists(path("new.img")));
    ASSERT_TRUE(out.commit());
    EXPECT_TRUE(fs::exists(path("new.img")));
}

TEST_F(OutputFiles, TextRefusalsReadAsTheTextFileOpeningReportsThem) {
    fs::create_directories(path("folder"));
    OutputFile out;
    EXPECT_FALSE(out.create_text(path("folder")));
    EXPECT_EQ(dll_error_message(), "Unable to open file " + path("folder"));
    EXPECT_EQ(dll_error_routine(), "Common.OpenText");
}

TEST_F(OutputFiles, OutputsCommittedTogetherAreReplacedAllOrNone) {
    for (bool fail : {true, false}) {
        SCOPED_TRACE(fail);
        put(path("a.shp"), "old a");
        put(path("a.dbf"), "old dbf");
        OutputFile shp, shx, dbf;
        ASSERT_TRUE(shp.create(path("a.shp")));
        ASSERT_TRUE(shx.create(path("a.shx")));
        ASSERT_TRUE(dbf.create(path("a.dbf")));
        for (OutputFile *out : {&shp, &shx, &dbf}) ASSERT_TRUE(file_write_exactly(out->binary(), "new", 3));
        if (fail) set_dll_error("failed", "test");
        EXPECT_EQ(OutputFile::commit_all({&shp, &shx, &dbf}), !fail);
        if (fail) {
            EXPECT_EQ(entries(), (std::vector<std::string>{"a.dbf", "a.shp"}));
            EXPECT_EQ(get(path("a.shp")), "old a");
            EXPECT_EQ(get(path("a.dbf")), "old dbf");
        } else {
            EXPECT_EQ(entries(), (std::vector<std::string>{"a.dbf", "a.shp", "a.shx"}));
            for (const char *name : {"a.shp", "a.shx", "a.dbf"}) EXPECT_EQ(get(path(name)), "new");
        }
        clear_dll_error();
    }
}
