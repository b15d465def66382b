// Geographic positions of image pixels for the display engine's queries,
// through the engine's map projections. Fractional rows and columns have
// the pixel centres at whole numbers. False when the image's projection
// gives the point no position (no projection, pixel size 0, ...).
#pragma once

#include "image/orb_header.h"

namespace mvd5 {

bool image_to_latlon(const engine::OrbHeader &header, double row, double column, double &latitude, double &longitude);
bool latlon_to_image(const engine::OrbHeader &header, double latitude, double longitude, double &row, double &column);

}  // namespace mvd5
