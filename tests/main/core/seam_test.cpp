// Seams: a replacement lasts as long as its guard, replacements that end
// together are undone the last one first, and one that ends out of turn
// takes out only itself.
#include "core/seam.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace VELDRA_TEST_FILE {

namespace {

TEST(Seam, AReplacementLastsAsLongAsItsGuard) {
    Seam<std::function<int()>> answer{[] { return 1; }};
    {
        const SeamGuard guard = answer.replace([] { return 2; });
        EXPECT_EQ(answer(), 2);
    }
    EXPECT_EQ(answer(), 1);

    std::optional<SeamGuard> early(answer.replace({}));
    EXPECT_FALSE(answer);
    early.reset();
    EXPECT_TRUE(answer);
    EXPECT_EQ(answer(), 1);
}

TEST(Seam, ChangesInPlaceGoWithTheReplacementAroundThem) {
    struct Parts {
        int a = 0;
        int b = 0;
    };
    Seam<Parts> parts{{1, 2}};
    {
        const SeamGuard guard = parts.replace(*parts);
        parts->b = 9;
        EXPECT_EQ(parts->b, 9);
    }
    EXPECT_EQ(parts->a, 1);
    EXPECT_EQ(parts->b, 2);
}

TEST(Seam, AScopeUndoesItsReplacementsTheLastOneFirst) {
    Seam<int *> pointer;
    int first = 1, second = 2;
    {
        SeamScope scope;
        scope.replace(pointer, &first);
        scope.replace(pointer, &second);
        EXPECT_EQ(*pointer, &second);
        scope.reset();
        EXPECT_EQ(*pointer, nullptr);
        scope.replace(pointer, &first);
    }
    EXPECT_EQ(*pointer, nullptr);
}

TEST(Seam, ABindingStays) {
    Seam<std::function<int()>> answer;
    answer.bind([] { return 7; });
    {
        const SeamGuard guard = answer.replace([] { return 8; });
    }
    EXPECT_EQ(answer(), 7);
}

// Whichever of two replacements ends first, the part in use is the newest
// one still in force: the program's links ending before a test's stand-in
// (or after it) never bring back a part the stand-in covers.
TEST(Seam, AReplacementEndingOutOfTurnTakesOutOnlyItself) {
    struct Case {
        const char *name;
        bool olderEndsFirst;
    };
    for (const Case &c : {Case{"older ends first", true}, Case{"newer ends first", false}}) {
        SCOPED_TRACE(c.name);
        Seam<std::function<int()>> answer;
        EXPECT_FALSE(answer.holdsProgramPart());
        std::optional<SeamGuard> older(answer.bindProgramPart([] { return 2; }));
        std::optional<SeamGuard> newer(answer.replace([] { return 3; }));
        EXPECT_TRUE(answer.holdsProgramPart());
        EXPECT_EQ(answer(), 3);
        (c.olderEndsFirst ? older : newer).reset();
        EXPECT_EQ(answer(), c.olderEndsFirst ? 3 : 2);
        EXPECT_EQ(answer.holdsProgramPart(), !c.olderEndsFirst);
        (c.olderEndsFirst ? newer : older).reset();
        EXPECT_FALSE(answer);
        EXPECT_FALSE(answer.holdsProgramPart());
    }
    // Three in force, the middle one ends first.
    Seam<int *> pointer;
    int first = 1, second = 2, third = 3;
    std::optional<SeamGuard> a(pointer.replace(&first));
    std::optional<SeamGuard> b(pointer.replace(&second));
    std::optional<SeamGuard> c(pointer.replace(&third));
    b.reset();
    EXPECT_EQ(*pointer, &third);
    c.reset();
    EXPECT_EQ(*pointer, &first);
    a.reset();
    EXPECT_EQ(*pointer, nullptr);
}

// A part that is being called keeps running when an older replacement ends
// during the call: the part is not moved while it runs.
TEST(Seam, AnOlderReplacementEndingDuringACallLeavesTheCallRunning) {
    struct Part {
        std::optional<SeamGuard> *older = nullptr;
        std::string kept;  // emptied if the part were moved
        int operator()() const {
            if (older != nullptr) older->reset();
            return static_cast<int>(kept.size());
        }
    };
    Seam<Part> part;
    std::optional<SeamGuard> older(part.replace(Part{nullptr, "older"}));
    const SeamGuard newer = part.replace(Part{&older, std::string(64, 'x')});
    EXPECT_EQ(part(), 64);
    EXPECT_FALSE(older.has_value());
    EXPECT_EQ(part(), 64);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
