// Prints the engine's projection results for points read from standard
// input, for the comparison with an independent implementation.
//
// Arguments: projection lat_center long_center x_center y_center dx dy
// parallel1 parallel2. Each input line is "F latitude longitude" (answered
// with "row column") or "I row column" (answered with "latitude
// longitude"); a point without a position is answered with "none".
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "image/projections.h"

int main(int argc, char **argv) {
    if (argc != 10) {
        std::fprintf(stderr, "usage: projection_tool code latc lonc xc yc dx dy p1 p2\n");
        return 2;
    }
    engine::MapGrid grid;
    grid.projection = std::atoi(argv[1]);
    grid.lat_center = std::strtod(argv[2], nullptr);
    grid.long_center = std::strtod(argv[3], nullptr);
    grid.x_center = std::strtod(argv[4], nullptr);
    grid.y_center = std::strtod(argv[5], nullptr);
    grid.dx = std::strtod(argv[6], nullptr);
    grid.dy = std::strtod(argv[7], nullptr);
    grid.parallel1 = std::strtod(argv[8], nullptr);
    grid.parallel2 = std::strtod(argv[9], nullptr);
    engine::MapProjection projection(grid);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        char mode = 0;
        double a = 0, b = 0, r1 = 0, r2 = 0;
        if (!(in >> mode >> a >> b)) continue;
        bool ok = mode == 'F' ? projection.latlon_to_rowcol(a, b, r1, r2) : projection.rowcol_to_latlon(a, b, r1, r2);
        if (ok)
            std::printf("%.12f %.12f\n", r1, r2);
        else
            std::printf("none\n");
    }
    return 0;
}
