#include "engine/core/Shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <vector>

using engine::RandomGenerator;

namespace {

// Whether `a` and `b` are at the same point of their sequences.
bool SameState(RandomGenerator a, RandomGenerator b) {
    return a.NextUInt() == b.NextUInt() && a.NextUInt() == b.NextUInt();
}

TEST(ShuffleTest, ShufflesArePermutationsAndDrawOneNumberPerElementButTheFirst) {
    for (const int n : {0, 1, 2, 5, 64}) {
        SCOPED_TRACE(n);
        std::vector<int> list(static_cast<std::size_t>(n));
        std::iota(list.begin(), list.end(), 0);
        RandomGenerator rnd(42);
        RandomGenerator expected = rnd;
        engine::Utils::Shuffle(list, rnd);
        std::vector<int> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> identity(static_cast<std::size_t>(n));
        std::iota(identity.begin(), identity.end(), 0);
        EXPECT_EQ(sorted, identity);
        for (int bound = n; bound > 1; --bound) {
            expected.Range(0, bound);
        }
        EXPECT_TRUE(SameState(rnd, expected));
    }
}

// Each of the six orders of three elements comes up a sixth of the time: an off-by-one in the
// draw (never leaving an element in place, or drawing from the whole list) skews the counts
// by far more than the 4 % allowed.
TEST(ShuffleTest, EveryOrderIsEquallyLikely) {
    RandomGenerator rnd(7);
    std::map<std::array<int, 3>, int> counts;
    constexpr int kRounds = 27000;
    for (int round = 0; round < kRounds; ++round) {
        std::array<int, 3> list{0, 1, 2};
        engine::Utils::Shuffle(list, rnd);
        ++counts[list];
    }
    EXPECT_EQ(counts.size(), 6u);
    for (const auto& [order, count] : counts) {
        EXPECT_NEAR(count, kRounds / 6, kRounds / 6 / 25) << order[0] << order[1] << order[2];
    }
}

TEST(ShuffleTest, TheSharedGeneratorContinuesFromCallToCall) {
    std::vector<int> list{1, 2, 3, 4};
    RandomGenerator expected = engine::Utils::ShuffleRandom();
    engine::Utils::Shuffle(list);
    engine::Utils::Shuffle(list);
    for (int call = 0; call < 2; ++call) {
        for (int bound = 4; bound > 1; --bound) {
            expected.Range(0, bound);
        }
    }
    EXPECT_TRUE(SameState(engine::Utils::ShuffleRandom(), expected));
}

}  // namespace
