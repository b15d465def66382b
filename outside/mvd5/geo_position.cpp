/*
 * Converts fractional image rows and columns to latitude and longitude and back by building the
 * engine's map grid from the header on each call.
 */
#include "geo_position.h"

#include "image/projections.h"

namespace mvd5 {

bool image_to_latlon(const engine::OrbHeader &header, double row, double column, double &latitude, double &longitude) {
    return engine::rowcol_to_latlon(engine::map_grid(header), row, column, latitude, longitude);
}

bool latlon_to_image(const engine::OrbHeader &header, double latitude, double longitude, double &row, double &column) {
    return engine::latlon_to_rowcol(engine::map_grid(header), latitude, longitude, row, column);
}

}  // namespace mvd5
