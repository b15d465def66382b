/*
 * Checks StationIndex against a scan of every station. Random stations and query points are
 * compared for several counts and reaches, using only the sorted squared chord distances found.
 * Further tests check the conversions between chord lengths and kilometres, and that an empty
 * index returns nothing.
 */
#include "station_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace VELDRA_TEST_FILE {

namespace {

using ucal32::StationIndex;

// The straight-line distance between two unit vectors grows with the arc between them, so ordering
// by this value also orders by great-circle distance.
double squared_chord(const ucal32::UnitVector &a, const ucal32::UnitVector &b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}

TEST(StationIndex, FindsWhatASearchOfEveryStationFinds) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(-40, 40), lon(-30, 60);
    std::vector<StationIndex::Station> stations;
    for (int i = 0; i < 500; ++i) stations.push_back({ucal32::unit_vector(lat(random), lon(random)), double(i)});
    StationIndex index(stations);
    std::vector<StationIndex::Neighbour> found;
    for (int q = 0; q < 200; ++q) {
        ucal32::UnitVector point = ucal32::unit_vector(lat(random), lon(random));
        for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(10)}) {
            for (double km : {300.0, 3000.0, 40000.0}) {
                double reach = ucal32::km_to_squared_chord(km);
                std::vector<double> expected;
                for (const auto &s : stations)
                    if (squared_chord(point, s.at) <= reach) expected.push_back(squared_chord(point, s.at));
                std::sort(expected.begin(), expected.end());
                // A count of 0 sets no limit, so every station within reach is expected.
                if (count > 0 && expected.size() > count) expected.resize(count);
                // found is reused across calls, so each call must replace the earlier results
                // rather than add to them.
                index.nearest(point, count, reach, found);
                std::vector<double> got;
                for (const auto &n : found) got.push_back(n.squared_chord);
                std::sort(got.begin(), got.end());
                // Only distances are compared, so stations at equal distances may come back in any
                // order.
                ASSERT_EQ(got, expected) << "count " << count << " km " << km;
            }
        }
    }
}

TEST(StationIndex, ChordsAndKilometresConvertBothWays) {
    // One degree of arc on the equator.
    double chord = std::sqrt(squared_chord(ucal32::unit_vector(0, 0), ucal32::unit_vector(0, 1)));
    EXPECT_NEAR(ucal32::chord_to_km(chord), ucal32::kKmPerDegree, 1e-9);
    EXPECT_NEAR(ucal32::km_to_squared_chord(ucal32::kKmPerDegree), chord * chord, 1e-15);
    // 4.0 is the largest squared chord between unit vectors (antipodal points, 2 apart), so any
    // greater reach is capped there.
    EXPECT_EQ(ucal32::km_to_squared_chord(1e9), 4.0);  // everything is in reach
}

TEST(StationIndex, AnEmptyIndexFindsNothing) {
    StationIndex index({});
    // found starts non-empty, so the check shows that nearest clears it.
    std::vector<StationIndex::Neighbour> found{{1, 1}};
    index.nearest(ucal32::unit_vector(0, 0), 5, 4.0, found);
    EXPECT_TRUE(found.empty());
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
