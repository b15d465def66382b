// Geographic positions of image pixels for the display engine's queries.
// Fractional rows and columns have the pixel centres at whole numbers.
// Only the geographic projection (code 3) gives positions for now; other
// codes answer false until the engine's projection unit takes over here.
#pragma once

#include "image/orb_header.h"

namespace mvd5 {

bool image_to_latlon(const engine::OrbHeader &header, double row, double column, double &latitude,
                     double &longitude);
bool latlon_to_image(const engine::OrbHeader &header, double latitude, double longitude, double &row,
                     double &column);

}  // namespace mvd5
