// Geographic grid: x and y are degrees of longitude and latitude from the
// grid's centre.
#include "projection_math.h"

namespace engine::projection {

bool geographic_forward(const MapGrid &g, const ProjectionConstants &, double latitude, double longitude, double &x,
                        double &y) {
    x = longitude - g.long_center;
    y = latitude - g.lat_center;
    return finite(x, y);
}

bool geographic_inverse(const MapGrid &g, const ProjectionConstants &, double x, double y, double &latitude,
                        double &longitude) {
    longitude = x + g.long_center;
    latitude = y + g.lat_center;
    return finite(latitude, longitude);
}

}  // namespace engine::projection
