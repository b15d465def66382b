// TORVA grid benchmark: 2,000 stations spread over a background on the
// equator whose extent makes a grid of about 1000 x 1000 nodes 5 km apart;
// each node the inverse-distance-squared mean of the 12 nearest stations
// within 300 km. The library's grid step (CalGrid) against gdal_grid -a
// invdistnn:power=2:max_points=12:radius=R on the same stations and nodes
// (R the radius in degrees, near the equator the same reach; GDAL 3.6's
// invdist has no radius, its invdistnn is the same mean), gdal_grid once on
// one thread and once on all. Prints the times, their ratios, and how
// many nodes agree within 1 % (gdal_grid measures in degrees, the library
// on the sphere, so a few differ).
//
// Usage: torva_grid_bench WORK_DIRECTORY
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "common/files.h"
#include "formats/surfer_grid.h"
#include "image/orb_header.h"
#include "peer_timing.h"
#include "ucal32.h"

namespace {

constexpr int kNodes = 1000;
constexpr int kStations = 2000;
constexpr int kNearest = 12;
constexpr double kDistanceKm = 5;
constexpr double kRadiusKm = 300;
constexpr double kKmPerDegree = 6371.0 * std::numbers::pi / 180.0;

bool read_grid(const std::string &path, engine::SurferGrid &grid) {
    engine::BinaryFile file;
    return engine::OpenFile(file, path, engine::kRead) && engine::read_surfer_grid(file, grid);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: torva_grid_bench WORK_DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string background = dir + "/bg.img", ratios = dir + "/ratio.dat", csv = dir + "/stations.csv";
    const std::string vrt = dir + "/stations.vrt";
    const std::string ours = dir + "/ours.grd", theirs = dir + "/gdal.grd";

    // A geographic background whose pixel centres are the grid's nodes.
    const double step = kDistanceKm / kKmPerDegree;
    engine::OrbHeader h;
    engine::hdr_init(h);
    h.IMAGE_TYPE = 200;
    h.PROJECTION = 3;
    h.HEIGHT = h.WIDTH = kNodes;
    h.X_CENTER = h.Y_CENTER = (kNodes - 1) / 2.0;
    h.DX = h.DY = step;
    h.UPPER = 254;
    {
        engine::OrbHeaderBytes bytes = engine::hdr_encode(h);
        std::ofstream out(background, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out << std::string(static_cast<std::size_t>(kNodes) * kNodes, '\1');
    }
    const double half = (kNodes - 1) / 2.0 * step;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> position(-half, half), rain(0.2, 5);
    {
        std::ofstream r(ratios), c(csv);
        c << "lon,lat,ratio\n";
        for (int i = 0; i < kStations; ++i) {
            double lon = position(random), lat = position(random), ratio = rain(random);
            char line[128];
            std::snprintf(line, sizeof line, "%.6f,%.6f,%.6f", lon, lat, ratio);
            r << line << ",1,1\r\n";
            c << line << "\n";
        }
        // The stations for GDAL: points with the ratio as their height.
        std::ofstream v(vrt);
        v << "<OGRVRTDataSource><OGRVRTLayer name=\"stations\">"
          << "<SrcDataSource relativeToVRT=\"1\">stations.csv</SrcDataSource><GeometryType>wkbPoint25D</GeometryType>"
          << "<GeometryField encoding=\"PointFromColumns\" x=\"lon\" y=\"lat\" z=\"ratio\"/>"
          << "</OGRVRTLayer></OGRVRTDataSource>\n";
    }

    const int rounds = 3;
    const std::string distance = std::to_string(kDistanceKm), radius = std::to_string(kRadiusKm);
    int code = 0;
    double ours_s = bench::best_seconds(rounds, [&] {
        code = CalGrid(0,
                       0,
                       ratios.c_str(),
                       ours.c_str(),
                       background.c_str(),
                       distance.c_str(),
                       radius.c_str(),
                       kNearest,
                       "-9999");
    });
    engine::SurferGrid mine;
    if (code != 0 || !read_grid(ours, mine)) {
        std::fprintf(stderr, "CalGrid failed with code %d\n", code);
        return 1;
    }
    // gdal_grid's extent is the cells' edges, half a node spacing outside
    // the nodes.
    const double dx = (mine.xhi - mine.xlo) / (mine.nx - 1), dy = (mine.yhi - mine.ylo) / (mine.ny - 1);
    char algorithm[128];
    std::snprintf(algorithm,
                  sizeof algorithm,
                  "invdistnn:power=2:max_points=%d:radius=%.9f:nodata=%g",
                  kNearest,
                  kRadiusKm / kKmPerDegree,
                  static_cast<double>(engine::kSurferBlank));
    std::vector<std::string> gdal_grid = {"gdal_grid",
                                          "-q",
                                          "-a",
                                          algorithm,
                                          "-txe",
                                          std::to_string(mine.xlo - dx / 2),
                                          std::to_string(mine.xhi + dx / 2),
                                          "-tye",
                                          std::to_string(mine.ylo - dy / 2),
                                          std::to_string(mine.yhi + dy / 2),
                                          "-outsize",
                                          std::to_string(mine.nx),
                                          std::to_string(mine.ny),
                                          "-ot",
                                          "Float32",
                                          "-of",
                                          "GSBG"};
    struct Peer {
        const char *what;
        const char *threads;
        double seconds = 0;
        long agree = 0;
    } peers[] = {{"gdal_grid invdistnn, one thread", "1"}, {"gdal_grid invdistnn, all threads", "ALL_CPUS"}};
    for (Peer &p : peers) {
        std::vector<std::string> args = gdal_grid;
        args.insert(args.begin() + 1, {"--config", "GDAL_NUM_THREADS", p.threads});
        args.push_back(vrt);
        args.push_back(theirs);
        bool ok = true;
        p.seconds = bench::best_seconds(rounds, [&] { ok = ok && bench::run(args); });
        engine::SurferGrid other;
        if (!ok || !read_grid(theirs, other) || other.nx != mine.nx || other.ny != mine.ny) {
            std::fprintf(stderr, "gdal_grid failed\n");
            return 1;
        }
        for (int j = 0; j < mine.ny; ++j)
            for (int i = 0; i < mine.nx; ++i) {
                float a = mine.at(j, i), b = other.at(j, i);
                bool a_blank = engine::is_surfer_blank(a), b_blank = engine::is_surfer_blank(b);
                p.agree += a_blank ? b_blank : !b_blank && std::fabs(a - b) <= 0.01 * std::fabs(b);
            }
    }
    const double nodes = static_cast<double>(mine.nx) * mine.ny;
    std::printf("TORVA grid of %d x %d nodes from %d stations, %d nearest within %g km (best of %d)\n",
                mine.nx,
                mine.ny,
                kStations,
                kNearest,
                kRadiusKm,
                rounds);
    std::printf("  libucal32 CalGrid (one thread):  %8.3f s\n", ours_s);
    for (const Peer &p : peers)
        std::printf("  %-32s %8.3f s   CalGrid / gdal_grid = %5.2f   nodes within 1%%: %.2f%%\n",
                    p.what,
                    p.seconds,
                    ours_s / p.seconds,
                    100.0 * static_cast<double>(p.agree) / nodes);
    return 0;
}
