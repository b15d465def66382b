// Reprojection benchmark: a 2000 x 2000 geographic image (0.01 degree
// pixels) into a 2000 x 2000 Lambert azimuthal equal-area grid of 1 km
// pixels, by the engine ("PROCESS REPROJECT") and by gdalwarp doing the same
// nearest-neighbour resampling. GDAL reads the very same file through a VRT
// (raw band after the 512-byte header) with the matching PROJ definitions.
// Prints both times, their ratio and how many output pixels agree, the CPU
// times (all threads) and their ratio, and the share of pixels the engine
// projected exactly (the lattice it interpolates from, and the pixels the
// interpolation's error bound left to the exact projection).
//
// Usage: reproject_bench WORK_DIRECTORY
//        reproject_bench --share INPUT REFERENCE OUTPUT
// The second form reprojects once and prints the share alone.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/pending_error.h"
#include "image/orb_header.h"
#include "peer_timing.h"
#include "raster/reproject.h"
#include "toplevel/interpreter.h"

namespace {

constexpr int kSize = 2000;

// CPU seconds (user and system) of this process's threads, or of its
// children that have ended.
double cpu_seconds(int who) {
    rusage u{};
    getrusage(who, &u);
    auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

struct Times {
    double wall = 1e300;
    double cpu = 1e300;
};

// The shortest wall time and the least CPU time of `rounds` runs, the CPU
// counted for `who` (RUSAGE_SELF or RUSAGE_CHILDREN).
template <typename F>
Times best_times(int rounds, int who, F work) {
    Times best;
    for (int i = 0; i < rounds; ++i) {
        const double cpu = cpu_seconds(who);
        best.wall = std::min(best.wall, bench::best_seconds(1, work));
        best.cpu = std::min(best.cpu, cpu_seconds(who) - cpu);
    }
    return best;
}

// Reprojects once and tells how the pixels' sources were found; false
// with the engine's message when it fails.
bool tally_of(const std::string &input, const std::string &reference, const std::string &output,
              engine::ReprojectTally &tally) {
    engine::BinaryFile in, ref, out;
    if (!engine::OpenFile(in, input, engine::kRead) || !engine::OpenFile(ref, reference, engine::kRead) ||
        !engine::OpenFile(out, output, engine::kCreate))
        return false;
    engine::pix_project(in, ref, out, engine::kReprojectRowBudget, &tally);
    engine::CloseFile(out);
    engine::CloseFile(ref);
    engine::CloseFile(in);
    return engine::dll_status() == 1;
}

void print_share(const engine::ReprojectTally &t) {
    const double all = static_cast<double>(t.pixels);
    std::printf(
        "exact projection for %.2f %% of the pixels (lattice %.2f %%, near a rounding boundary or "
        "without a bound %.2f %%)\n",
        100.0 * static_cast<double>(t.lattice + t.exact) / all,
        100.0 * static_cast<double>(t.lattice) / all,
        100.0 * static_cast<double>(t.exact) / all);
}

void write_image(const std::string &path, const engine::OrbHeader &h, const std::vector<uint8_t> &pixels) {
    engine::OrbHeaderBytes bytes = engine::hdr_encode(h);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.write(reinterpret_cast<const char *>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
}

std::vector<uint8_t> read_pixels(const std::string &path, std::size_t offset) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)), {});
    if (all.size() < offset) return {};
    return std::vector<uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(offset), all.end());
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 5 && std::string(argv[1]) == "--share") {
        engine::ReprojectTally tally;
        if (!tally_of(argv[2], argv[3], argv[4], tally)) {
            std::fprintf(stderr, "engine: %s\n", engine::dll_error_message().c_str());
            return 1;
        }
        print_share(tally);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: reproject_bench WORK_DIRECTORY | --share INPUT REFERENCE OUTPUT\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string input = dir + "/input.img", reference = dir + "/reference.img";
    const std::string ours = dir + "/ours.img", vrt = dir + "/input.vrt", theirs = dir + "/gdal.bin";

    // Input: geographic, centre 50 N 10 E, 0.01 degree pixels; user type
    // 200 so that MISSING 0 is kept.
    engine::OrbHeader in;
    in.IMAGE_TYPE = 200;
    in.PROJECTION = 3;
    in.HEIGHT = in.WIDTH = kSize;
    in.LAT_CENTER = 50;
    in.LONG_CENTER = 10;
    in.X_CENTER = in.Y_CENTER = (kSize - 1) / 2.0;
    in.DX = in.DY = 0.01;
    in.MISSING = 0;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(kSize) * kSize);
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            pixels[static_cast<std::size_t>(r) * kSize + c] = static_cast<uint8_t>(1 + (r * 7 + c * 13) % 250);
    write_image(input, in, pixels);

    // Reference: Lambert azimuthal equal-area around the same centre, 1 km.
    engine::OrbHeader ref;
    ref.PROJECTION = 6;
    ref.HEIGHT = ref.WIDTH = kSize;
    ref.LAT_CENTER = 50;
    ref.LONG_CENTER = 10;
    ref.X_CENTER = ref.Y_CENTER = (kSize - 1) / 2.0;
    ref.DX = ref.DY = 1000;
    write_image(reference, ref, {});

    // The same input for GDAL: a raw band after the header, pixel corners
    // half a pixel outside the centres.
    double west = in.LONG_CENTER + (-0.5 - in.X_CENTER) * in.DX;
    double north = in.LAT_CENTER + (in.Y_CENTER + 0.5) * in.DY;
    {
        std::ofstream v(vrt);
        v << "<VRTDataset rasterXSize=\"" << kSize << "\" rasterYSize=\"" << kSize << "\">\n"
          << "  <SRS>+proj=longlat +R=6370997 +no_defs</SRS>\n"
          << "  <GeoTransform>" << west << ", " << in.DX << ", 0, " << north << ", 0, " << -in.DY << "</GeoTransform>\n"
          << "  <VRTRasterBand dataType=\"Byte\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
          << "    <SourceFilename relativeToVRT=\"1\">input.img</SourceFilename>\n"
          << "    <ImageOffset>512</ImageOffset><PixelOffset>1</PixelOffset><LineOffset>" << kSize << "</LineOffset>\n"
          << "  </VRTRasterBand>\n</VRTDataset>\n";
    }
    double half = kSize / 2.0 * ref.DX;
    std::vector<std::string> warp = {"gdalwarp",
                                     "-q",
                                     "-overwrite",
                                     "-r",
                                     "near",
                                     "-of",
                                     "ENVI",
                                     "-t_srs",
                                     "+proj=laea +lat_0=50 +lon_0=10 +R=6370997 +no_defs",
                                     "-te",
                                     std::to_string(-half),
                                     std::to_string(-half),
                                     std::to_string(half),
                                     std::to_string(half),
                                     "-ts",
                                     std::to_string(kSize),
                                     std::to_string(kSize),
                                     "-wo",
                                     "INIT_DEST=0"};

    const int rounds = 3;
    const Times engine_t = best_times(rounds, RUSAGE_SELF, [&] {
        engine::interpretfunction("PROCESS REPROJECT", input + ", " + reference + ", " + ours);
    });
    if (engine::dll_status() != 1) {
        std::fprintf(stderr, "engine: %s\n", engine::dll_error_message().c_str());
        return 1;
    }
    engine::ReprojectTally tally;
    if (!tally_of(input, reference, dir + "/tally.img", tally)) {
        std::fprintf(stderr, "engine: %s\n", engine::dll_error_message().c_str());
        return 1;
    }
    struct Peer {
        const char *what;
        std::vector<std::string> extra;
        Times t;
        long agree = 0;
    };
    Peer peers[] = {{"gdalwarp -r near -et 0 (exact)", {"-et", "0"}, {}, 0},
                    {"gdalwarp -r near (default, approximate transformer)", {}, {}, 0}};
    std::vector<uint8_t> mine = read_pixels(ours, 512);
    for (Peer &p : peers) {
        std::vector<std::string> args = warp;
        args.insert(args.end(), p.extra.begin(), p.extra.end());
        args.push_back(vrt);
        args.push_back(theirs);
        bool ok = true;
        p.t = best_times(rounds, RUSAGE_CHILDREN, [&] { ok = ok && bench::run(args); });
        if (!ok) {
            std::fprintf(stderr, "gdalwarp failed\n");
            return 1;
        }
        std::vector<uint8_t> other = read_pixels(theirs, 0);
        for (std::size_t i = 0; i < mine.size() && i < other.size(); ++i) p.agree += mine[i] == other[i];
    }
    const double total = static_cast<double>(kSize) * kSize;
    std::printf(
        "Reprojection of a %d x %d image, geographic to Lambert azimuthal, nearest neighbour "
        "(best of %d)\n",
        kSize,
        kSize,
        rounds);
    std::printf("  engine PROCESS REPROJECT: %8.3f s (CPU %.3f s)\n", engine_t.wall, engine_t.cpu);
    for (const Peer &p : peers)
        std::printf(
            "  %-52s %8.3f s   engine / gdalwarp = %5.2f   CPU %.3f s, engine / gdalwarp = %5.2f   "
            "identical pixels %.4f%%\n",
            p.what,
            p.t.wall,
            engine_t.wall / p.t.wall,
            p.t.cpu,
            engine_t.cpu / p.t.cpu,
            100.0 * static_cast<double>(p.agree) / total);
    std::printf("  engine: ");
    print_share(tally);
    return 0;
}
