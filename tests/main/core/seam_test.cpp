// Seams: a replacement lasts as long as its guard, and replacements that end
// together are undone the last one first.
#include "core/seam.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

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

}  // namespace
