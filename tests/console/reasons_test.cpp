// Every refusal says why, run as users run mvp5dos: what is counted, the
// folder, the file tried and the system's reason, without an exception's
// kind or an address; and a refused command writes nothing.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../engine/grid_image.h"
#include "console_fixture.h"

namespace VELDRA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

// Runs the program as a user who may not write a folder of root's: root
// may write any folder, so a root run drops to the user nobody.
void as_a_user() {
    if (::geteuid() != 0) return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
}

// A file-size limit of 8 bytes: a write of an output fails as on a full
// disk, with EFBIG.
void small_files() {
    ::signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = 8;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

struct Refusal {
    const char *what;
    std::string folder;                  // where the program runs, under the test's folder
    std::vector<std::string> arguments;  // the command's name and comma, then its values
    std::vector<std::string> reasons;    // each in the ERROR line
    ChildSetup setup = nullptr;
};

class Reasons : public ConsoleTest {
protected:
    // A short folder: a refusal names it twice, and a pending message holds
    // at most 255 bytes.
    std::string folder_name() const override { return "Reasons"; }
    void SetUp() override {
        ConsoleTest::SetUp();
        fs::create_directories(dir_ / "data");
        fs::create_directories(dir_ / "elsewhere");
        fs::create_directories(dir_ / "locked");
        const std::vector<uint8_t> pixels(20, 5);
        write_grid_image(path("t.img"), placed_header(4, 5, 0, 0), pixels);
        write_grid_image(path("data/ndvi_01.img"), placed_header(4, 5, 0, 0), pixels);
        write_grid_image(path("data/ndvi_02.img"), placed_header(4, 5, 0, 0), pixels);
        write("data/early.lst", "ndvi_01.img\r\nndvi_02.img\r\n");
        write_grid_image(path("locked/f.img"), placed_header(4, 5, 0, 0), pixels);
        write("map.bna", "\"a\",\"1\",5\r\n0,0\r\n4,0\r\n4,-3\r\n0,-3\r\n0,0\r\n");
        // The first bytes of a TIFF file, as a GeoTIFF begins.
        write("g.tif", std::string("II*\0\x08\0\0\0", 8) + std::string(600, '\0'));
        // The user may change f.img but not make a file beside it.
        fs::permissions(path("locked/f.img"), fs::perms(0666));
        fs::permissions(path("locked"), fs::perms(0555));
    }
    void TearDown() override {
        fs::permissions(path("locked"), fs::perms::owner_all, fs::perm_options::add);
        ConsoleTest::TearDown();
    }

    // Every file under the test's folder with its bytes.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> files;
        for (const auto &e : fs::recursive_directory_iterator(dir_))
            if (e.is_regular_file()) files[e.path().string()] = read_bytes(e.path().string());
        return files;
    }
};

}  // namespace

TEST_F(Reasons, EveryRefusalSaysWhyAndWritesNothing) {
    const std::string locked = fs::canonical(path("locked")).string();
    const std::string elsewhere = fs::canonical(path("elsewhere")).string();
    const Refusal cases[] = {
        {"a title of 41 two-byte letters",
         "",
         {"P H C,",
          "t.img, TITLE, " +
              [] {
                  std::string t;
                  for (int i = 0; i < 41; ++i) t += "\xC3\xA9";
                  return t;
              }()},
         {"a title holds at most 80 bytes of UTF-8", "this one takes 82 bytes for its 41 characters"}},
        {"a title of 80 characters, one of them two bytes",
         "",
         {"P H C,", "t.img, TITLE, " + std::string(79, 'A') + "\xC3\xA9"},
         {"this one takes 81 bytes for its 80 characters"}},
        {"a header change in a folder the user may not write",
         "locked",
         {"P H C,", "f.img, TITLE, X"},
         {"Unable to open file \"f.img\": the temporary file beside it cannot be made in the folder " + locked +
          ": Permission denied."},
         as_a_user},
        {"map features burnt in a folder the user may not write",
         "locked",
         {"P I M,", "../map.bna, f.img"},
         {"Unable to open file \"f.img\": the temporary file beside it cannot be made in the folder " + locked +
          ": Permission denied."},
         as_a_user},
        {"a new image past the file-size limit",
         "",
         {"P I N,", "big.img, 2000, 2000, 7"},
         {"Error. File write error in pix_fill: File too large"},
         small_files},
        {"an export past the file-size limit",
         "",
         {"P E S,", "t.img, o.grd"},
         {"Unable to write file \"o.grd\": File too large."},
         small_files},
        {"a list of relative names used from another folder",
         "elsewhere",
         {"P S A,", path("data/early.lst") + ", avg.img"},
         {"Unable to open file \"ndvi_01.img\" named in the list " + path("data/early.lst") +
          ": No such file or directory (looked for in the working folder " + elsewhere + ")."}},
        {"a TIFF where an image is expected",
         "",
         {"P I W,", "g.tif, w.img, 0, 0, 1, 1"},
         {"g.tif is in the TIFF format, not an ORB image.", "Images are read as ORB files"}},
        {"a header change of a TIFF", "", {"P H C,", "g.tif, TITLE, X"}, {"g.tif is in the TIFF format"}},
        {"a relative name that is not there",
         "elsewhere",
         {"P I W,", "none.img, w.img, 0, 0, 1, 1"},
         {"Unable to open file \"none.img\": No such file or directory (looked for in the working folder " + elsewhere +
          ")."}},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> before = contents();
        const ProgramResult r = run_in(c.folder, c.arguments, c.setup);
        EXPECT_EQ(r.exit_code, 1) << r.out;
        const auto at = r.out.find("ERROR: ");
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string error = r.out.substr(at, r.out.find('\n', at) - at);
        for (const std::string &reason : c.reasons) EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_EQ(error.find("Exception"), std::string::npos) << error;
        EXPECT_EQ(error.find(" at 0x"), std::string::npos) << error;
        EXPECT_EQ(contents(), before);
    }
}

}  // namespace VELDRA_TEST_FILE
