// A hold that waits for another process's: the text that says why (its
// reason always whole), what the process's host is told and shown while it
// waits, and how the wait ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "access_list.h"
#include "common/runaway.h"
#include "common/text_encoding.h"
#include "common/user_name.h"
#include "file_safety/file_hold.h"
#include "flock_holder.h"
#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;
namespace fs = std::filesystem;

namespace {

const std::string kReason = ", in use by another command";

TEST(WaitingText, ShortensTheNameInItsMiddleAndNeverTheReason) {
    const std::string long_name = "/srv/seasons/2024/decade_one/" + std::string(60, 'x') + "/ndvi_01.img";
    std::string accented = "/";
    for (int i = 0; i < 30; ++i) accented += "\xc3\xa9";  // é
    accented += "/h.img";
    const std::string holder = "tom, process 4242";
    const struct {
        const char *label;
        std::string name;
        std::string holder;
        std::size_t width;
    } cases[] = {
        {"fits", "h.img", "", 80},
        {"whole without a width", long_name, "", std::string::npos},
        {"long", long_name, "", 80},
        {"cut between characters", accented, "", 60},
        {"no room for the name", long_name, "", 10},
        {"fits, with its holder", "h.img", holder, 80},
        {"long, with its holder", long_name, holder, 80},
        {"a name holding the reason, with its holder", "a" + kReason + " (x).img", holder, 120},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string text = waiting_text(c.name, c.holder, c.width);
        const std::string tail = kReason + (c.holder.empty() ? "" : " (" + c.holder + ")");
        EXPECT_TRUE(text.starts_with("Waiting for ")) << text;
        EXPECT_TRUE(text.ends_with(tail)) << text;
        EXPECT_TRUE(is_utf8(text)) << text;
        const std::optional<std::string> name = waiting_name(text);
        ASSERT_TRUE(name.has_value());
        if (c.name.size() + 12 + tail.size() <= c.width) {
            EXPECT_EQ(*name, c.name);
        } else {
            EXPECT_LE(text.size(), std::max<std::size_t>(c.width, 12 + tail.size() + 3));
            EXPECT_NE(name->find("..."), std::string::npos) << text;
            // Both ends of the name stay, the start of the path and the file.
            if (c.width >= 60) {
                EXPECT_EQ(name->front(), '/');
                EXPECT_EQ(name->back(), c.name.back());
            }
        }
    }
    for (const char *other : {"", "Waiting for ", "Exporting feature - A", "Waiting for a, in use by another"})
        EXPECT_FALSE(waiting_name(other).has_value()) << other;
    EXPECT_EQ(waiting_text("h.img"), "Waiting for h.img, in use by another command");
    EXPECT_EQ(waiting_text("h.img", "tom, process 4242"),
              "Waiting for h.img, in use by another command (tom, process 4242)");
    // A name another user chose is one token on one line.
    EXPECT_EQ(waiting_text("a\r\nb\x1B]0;x\x07.img"), "Waiting for a\\r\\nb\\x1B]0;x\\x07.img" + kReason);
}

TEST(InUseMessage, IsKnownAgain) {
    EXPECT_TRUE(is_in_use_message(in_use_message("/a/b.img").str()));
    EXPECT_FALSE(is_in_use_message("Unable to open file \"b.img\"."));
    EXPECT_FALSE(is_in_use_message(""));
}

// What the host's reporter was told (the name and the holder of each
// wait), and what it does on each try.
struct Told {
    int pumps = 0;
    std::vector<std::string> waiting;
    std::vector<std::string> holders;
    std::vector<std::pair<HoldOutcome, bool>> ended;
    std::function<bool()> on_pump;
};

Told &told() {
    static Told t;
    return t;
}

// The recording reporter for as long as it lives.
class Reporting {
public:
    Reporting() {
        told() = {};
        set_hold_wait_reporter({
            .pump =
                [] {
                    ++told().pumps;
                    return told().on_pump ? told().on_pump() : false;
                },
            .waiting =
                [](const std::string &name, const NamedHolder &holder) {
                    told().waiting.push_back(name);
                    told().holders.push_back(holders_text(holder));
                },
            .ended = [](const std::string &,
                        HoldOutcome outcome,
                        bool was_told) { told().ended.emplace_back(outcome, was_told); },
        });
    }
    ~Reporting() {
        set_hold_wait_reporter({});
        told() = {};
    }
    Reporting(const Reporting &) = delete;
    Reporting &operator=(const Reporting &) = delete;
};

// The status line of a registered sink.
struct StatusLine {
    std::vector<std::string> drawn;
    Mvp5ProgressSink sink{};
    StatusLine() {
        sink.context = this;
        sink.client = {0, 0, 300, 18};
        sink.status = [](void *context, const Mvp5StatusDraw *draw) {
            static_cast<StatusLine *>(context)->drawn.emplace_back(draw->text);
        };
        run_away_setup(&sink);
    }
    ~StatusLine() { run_away_setup(nullptr); }
    StatusLine(const StatusLine &) = delete;
    StatusLine &operator=(const StatusLine &) = delete;
};

class HoldWaits : public TempDirTest {};

// The host is told of every wait when it ends, and of one that lasts about
// a second also while it lasts, with who holds the file (its user and
// process, as the system lists the lock); its events run on every try,
// and it may stop the wait. The status line names the file with the
// reason and the holder whole.
TEST_F(HoldWaits, TheHostIsToldAndMayStopTheWait) {
    const std::string file = path(std::string(70, 'n') + ".img");
    enum class Pump { kNothing, kRelease, kStop };
    const struct {
        const char *label;
        std::optional<std::chrono::milliseconds> limit;
        Pump pump;
        int hold_seconds;
        HoldOutcome outcome;
        bool told;
    } cases[] = {
        {"the holder lets go at once", std::nullopt, Pump::kRelease, 600, HoldOutcome::kHeld, false},
        {"the host stops the wait", std::nullopt, Pump::kStop, 600, HoldOutcome::kStopped, false},
        {"the limit passes", std::chrono::milliseconds(40), Pump::kNothing, 600, HoldOutcome::kInUse, false},
        {"the holder lets go after two seconds", std::nullopt, Pump::kNothing, 2, HoldOutcome::kHeld, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        write_bytes(file, "content");
        const HoldWaitLimitScope limit(c.limit);
        const Reporting reporting;
        const StatusLine status;
        FlockHolder holder(file, c.hold_seconds);
        ASSERT_TRUE(holder.held());
        const std::string held_by = user_name(::geteuid()) + ", process " + std::to_string(holder.pid());
        told().on_pump = [&] {
            if (c.pump == Pump::kRelease) holder.release();
            return c.pump == Pump::kStop;
        };
        FileHold hold;
        EXPECT_EQ(hold.take(file), c.outcome);
        EXPECT_EQ(hold.holds(), c.outcome == HoldOutcome::kHeld);
        EXPECT_GE(told().pumps, c.limit ? 0 : 1);
        ASSERT_EQ(told().ended.size(), 1u);
        EXPECT_EQ(told().ended[0].first, c.outcome);
        EXPECT_EQ(told().ended[0].second, c.told);
        EXPECT_EQ(told().waiting, c.told ? std::vector<std::string>{file} : std::vector<std::string>{});
        EXPECT_EQ(told().holders, c.told ? std::vector<std::string>{held_by} : std::vector<std::string>{});
        for (const std::string &line : status.drawn) {
            EXPECT_LE(line.size(), kStatusTextShown);
            EXPECT_TRUE(line.ends_with(kReason + " (" + held_by + ")")) << line;
            EXPECT_TRUE(line.starts_with("Waiting for /")) << line;
        }
        hold.release();
    }
}

// Anyone who may open a file may lock it. A lock of one who may only read
// the file (a descriptor open for reading) keeps none of its writers
// waiting: the hold goes on at once. One who may write it, by its mode, by
// its access list or as root, is waited for.
TEST_F(HoldWaits, OnlyAHolderWhoMayWriteTheFileIsWaitedFor) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may hold a file as another user";
    constexpr uid_t kNobody = 65534;
    const struct {
        const char *label;
        mode_t mode;
        std::optional<uint16_t> listed;  // nobody's rights in the file's access list
        std::optional<uid_t> holder;     // the holding user (root when none)
        HoldOutcome outcome;
    } cases[] = {
        {"a reader by the mode", 0644, std::nullopt, kNobody, HoldOutcome::kHeld},
        {"a reader by the access list", 0600, 4, kNobody, HoldOutcome::kHeld},
        {"a writer by the mode", 0666, std::nullopt, kNobody, HoldOutcome::kInUse},
        {"a writer by the access list", 0600, 6, kNobody, HoldOutcome::kInUse},
        {"root, for reading only", 0644, std::nullopt, std::nullopt, HoldOutcome::kInUse},
    };
    const std::string file = path("h.img");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(file);
        write_bytes(file, "hers");
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.listed && !let_in(file, kNobody, *c.listed)) GTEST_SKIP() << "no access lists here";
        // The test's folder lets the holder reach the file.
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
        const HoldWaitLimitScope limit(std::chrono::milliseconds(200));
        const Reporting reporting;
        FlockHolder holder(file, 600, c.holder);
        ASSERT_TRUE(holder.held());
        FileHold hold;
        EXPECT_EQ(hold.take(file), c.outcome);
        EXPECT_EQ(told().ended.empty(), c.outcome == HoldOutcome::kHeld);
        hold.release();
    }
}

// A hold that finds the file free tells the host nothing.
TEST_F(HoldWaits, AFreeFileIsHeldWithoutAWord) {
    write_bytes(path("f.img"), "content");
    const Reporting reporting;
    FileHold hold;
    EXPECT_EQ(hold.take(path("f.img")), HoldOutcome::kHeld);
    EXPECT_EQ(told().pumps, 0);
    EXPECT_TRUE(told().ended.empty());
}

// The limit of a scope is the process's while the scope lives.
TEST(HoldWaitLimits, AScopePutsTheLimitBefore) {
    const std::optional<std::chrono::milliseconds> before = hold_wait_limit();
    {
        const HoldWaitLimitScope outer(std::chrono::milliseconds(5000));
        EXPECT_EQ(hold_wait_limit(), std::chrono::milliseconds(5000));
        {
            const HoldWaitLimitScope inner(std::nullopt);
            EXPECT_EQ(hold_wait_limit(), std::nullopt);
        }
        EXPECT_EQ(hold_wait_limit(), std::chrono::milliseconds(5000));
    }
    EXPECT_EQ(hold_wait_limit(), before);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
