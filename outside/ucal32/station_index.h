// Nearest stations of a point on the sphere: a k-d tree over the stations'
// unit vectors. The straight (chord) distance between unit vectors grows
// with the great-circle distance, so the nearest by chord are the nearest
// on the sphere.
#pragma once

#include <cstddef>
#include <numbers>
#include <vector>

namespace ucal32 {

constexpr double kEarthRadiusKm = 6371.0;
constexpr double kKmPerDegree = kEarthRadiusKm * std::numbers::pi / 180.0;

// A point on the unit sphere from degrees of latitude and longitude.
struct UnitVector {
    double x = 0, y = 0, z = 0;
};
UnitVector unit_vector(double lat, double lon);

// Great-circle distance (km on a sphere of 6371 km) of a chord of the unit
// sphere, and the squared chord of a distance (any distance of half the
// circumference or more reaches everything).
double chord_to_km(double chord);
double km_to_squared_chord(double km);

class StationIndex {
public:
    struct Station {
        UnitVector at;
        double ratio = 0;
    };
    struct Neighbour {
        double squared_chord;
        double ratio;
    };

    explicit StationIndex(std::vector<Station> stations);

    // The up to `count` stations nearest to the point whose squared chord
    // is at most max_squared_chord, in no particular order (count 0: all
    // of them). `found` is reused between calls.
    void nearest(const UnitVector &point, std::size_t count, double max_squared_chord,
                 std::vector<Neighbour> &found) const;

private:
    void build(std::size_t begin, std::size_t end, int depth);
    void search(std::size_t begin, std::size_t end, int depth, const UnitVector &point, std::size_t count,
                double &bound, std::vector<Neighbour> &found) const;

    std::vector<Station> stations_;
};

}  // namespace ucal32
