/*
 * Builds a k-d tree in place over the stations' unit vectors and answers nearest-station queries
 * with it. No nodes are stored: each index range's middle element is its median on the axis picked
 * by depth, and the two halves on either side are its subtrees. The constructor arranges the
 * vector that way once, and nearest then walks the same ranges, so build and search must split a
 * range at the same middle. While it walks, the search keeps the candidates in a max-heap, and the
 * largest of them tightens the bound that prunes subtrees.
 */
#include "station_index.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ucal32 {
namespace {

// Cycles the split axis with depth: depth 0 splits on x, 1 on y, 2 on z, 3 on x again.
double axis(const UnitVector &v, int depth) {
    switch (depth % 3) {
        case 0:
            return v.x;
        case 1:
            return v.y;
        default:
            return v.z;
    }
}

// Squared chord between two unit vectors, from 0 to 4. It ranks points in the same order as
// great-circle distance, and it needs no square root.
double squared_chord(const UnitVector &a, const UnitVector &b) {
    double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The ordering for the std heap functions: the heap's front is the neighbour with the largest
// squared chord, the first to be dropped.
bool farther(const StationIndex::Neighbour &a, const StationIndex::Neighbour &b) {
    return a.squared_chord < b.squared_chord;
}

}  // namespace

UnitVector unit_vector(double lat, double lon) {
    constexpr double kRadians = std::numbers::pi / 180.0;
    double cos_lat = std::cos(lat * kRadians);
    return {cos_lat * std::cos(lon * kRadians), cos_lat * std::sin(lon * kRadians), std::sin(lat * kRadians)};
}

// Inverts chord = 2 sin(angle / 2). The min stops rounding just above a chord of 2 from giving
// asin a NaN. A chord of 2 gives 2 * 6371 * pi / 2, about 20015 km.
double chord_to_km(double chord) { return 2.0 * kEarthRadiusKm * std::asin(std::min(1.0, chord / 2.0)); }

double km_to_squared_chord(double km) {
    double angle = km / kEarthRadiusKm;
    // Past pi the sine would shrink again, so half the circumference or more maps to 4, the
    // largest squared chord, which reaches every station.
    if (angle >= std::numbers::pi) return 4.0;
    double chord = 2.0 * std::sin(angle / 2.0);
    return chord * chord;
}

StationIndex::StationIndex(std::vector<Station> stations) : stations_(std::move(stations)) {
    build(0, stations_.size(), 0);
}

// The median of the range on the depth's axis sits in the middle; the two
// halves are the subtrees.
void StationIndex::build(std::size_t begin, std::size_t end, int depth) {
    if (end - begin < 2) return;
    // Range [0, 5) has middle 2, with [0, 2) and [3, 5) as its subtrees. search takes the middle
    // by the same formula.
    std::size_t middle = begin + (end - begin) / 2;
    std::nth_element(stations_.begin() + static_cast<std::ptrdiff_t>(begin),
                     stations_.begin() + static_cast<std::ptrdiff_t>(middle),
                     stations_.begin() + static_cast<std::ptrdiff_t>(end),
                     [depth](const Station &a, const Station &b) { return axis(a.at, depth) < axis(b.at, depth); });
    build(begin, middle, depth + 1);
    build(middle + 1, end, depth + 1);
}

void StationIndex::nearest(const UnitVector &point, std::size_t count, double max_squared_chord,
                           std::vector<Neighbour> &found) const {
    found.clear();
    // A count of 0, or one larger than the number of stations, asks for all of them.
    if (count == 0 || count > stations_.size()) count = stations_.size();
    // A copy, because search lowers it once the heap is full.
    double bound = max_squared_chord;
    search(0, stations_.size(), 0, point, count, bound, found);
}

// `found` is a max-heap by distance while it fills; once it holds `count`
// stations, `bound` is the farthest of them.
void StationIndex::search(std::size_t begin, std::size_t end, int depth, const UnitVector &point, std::size_t count,
                          double &bound, std::vector<Neighbour> &found) const {
    if (begin >= end) return;
    std::size_t middle = begin + (end - begin) / 2;
    const Station &station = stations_[middle];
    double d2 = squared_chord(point, station.at);
    if (d2 <= bound) {
        if (found.size() == count) {
            std::pop_heap(found.begin(), found.end(), farther);
            // The heap is full, so the farthest candidate is popped to the back and overwritten by
            // the closer station.
            found.back() = {d2, station.ratio};
        } else {
            found.push_back({d2, station.ratio});
        }
        std::push_heap(found.begin(), found.end(), farther);
        // A full heap's farthest entry becomes the radius that later stations and subtrees must
        // beat.
        if (found.size() == count) bound = std::min(bound, found.front().squared_chord);
    }
    double delta = axis(point, depth) - axis(station.at, depth);
    std::size_t near_begin = delta < 0 ? begin : middle + 1, near_end = delta < 0 ? middle : end;
    std::size_t far_begin = delta < 0 ? middle + 1 : begin, far_end = delta < 0 ? end : middle;
    search(near_begin, near_end, depth + 1, point, count, bound, found);
    // The gap to the splitting plane is never more than the chord, so the far half is skipped when
    // its square exceeds the bound. For example, a delta of 0.3 gives 0.09, which is more than a
    // bound of 0.05.
    if (delta * delta <= bound) search(far_begin, far_end, depth + 1, point, count, bound, found);
}

}  // namespace ucal32
