// Backgrounds, station files and grids written by the interpolation tests.
// Backgrounds are geographic: pixel (row, column) lies at latitude
// 10 - 0.1 * row and longitude 20 + 0.1 * column.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/files.h"
#include "formats/surfer_grid.h"
#include "grid_image.h"
#include "image/orb_header.h"
#include "orb_fixture.h"
#include "ucal32.h"

// Describes one background to write: a 5 by 5 grid by default, whose pixels all take `fill` (1,
// inside the default range 0 to 254) unless `classes` gives them.
struct BackgroundImage {
    int height = 5;
    int width = 5;
    std::vector<uint8_t> classes;  // empty: every pixel `fill`
    uint8_t fill = 1;
    // write_background copies these four fields into the header's M, B, LOWER and UPPER, in that
    // order of fields.
    double m = 1;
    double b = 0;
    uint8_t lower = 0;
    uint8_t upper = 254;
};

// Adds to TempDirTest helpers that write inputs under path() and return their full paths, with
// thin calls of CalRatio, CalGrid, CalImage and CalAll that fix the arguments most tests share.
class Ucal32Test : public TempDirTest {
protected:
    std::string write_background(const std::string &name, const BackgroundImage &background_image) const {
        // The type 200 here is also the default type of image() and all_steps.
        engine::OrbHeader h =
            grid_header(200, background_image.height, background_image.width, 3, 10, 20, 0, 0, 0.1, 0.1);
        h.LOWER = background_image.lower;
        h.UPPER = background_image.upper;
        // MISSING is set to 255, one above the default UPPER of 254, so the default fill never
        // equals it.
        h.MISSING = 255;
        h.M = background_image.m;
        h.B = background_image.b;
        std::vector<uint8_t> pixels = background_image.classes;
        // With no classes given, every pixel takes `fill`: the 21 by 31 background of the
        // temporary folder tests becomes 651 pixels of 1.
        if (pixels.empty())
            pixels.assign(static_cast<std::size_t>(background_image.height * background_image.width),
                          background_image.fill);
        std::string p = path(name);
        write_bytes(p, orb_file_bytes(h, pixels));
        return p;
    }
    std::string write_text(const std::string &name, const std::string &text) const {
        std::string p = path(name);
        write_bytes(p, text);
        return p;
    }
    // A failed open or read is recorded by EXPECT_TRUE, but the grid is still returned, so the
    // test goes on and its later checks report what differs.
    static engine::SurferGrid read_grid(const std::string &p) {
        engine::BinaryFile file;
        engine::SurferGrid grid;
        EXPECT_TRUE(engine::OpenFile(file, p, engine::kRead));
        EXPECT_TRUE(engine::read_surfer_grid(file, grid));
        return grid;
    }
    std::string write_grid(const std::string &name, const engine::SurferGrid &grid) const {
        std::string p = path(name);
        engine::BinaryFile file;
        // Opened with kCreate. As with read_grid, a failure is recorded and the path is returned
        // all the same.
        EXPECT_TRUE(engine::OpenFile(file, p, engine::kCreate));
        EXPECT_TRUE(engine::write_surfer_grid(file, grid));
        return p;
    }
    static bool exists(const std::string &p) { return std::filesystem::exists(p); }

    int ratio(const std::string &data, const std::string &out, const std::string &background,
              const char *relation = "P", int32_t pixels = 1, const char *delimiter = ",",
              const char *keep = "Y") const {
        // The two leading zeros and "-9999" are fixed for every call; only the named arguments
        // vary.
        return CalRatio(
            0, 0, data.c_str(), out.c_str(), background.c_str(), relation, pixels, delimiter, "-9999", keep);
    }
    int grid(const std::string &ratios, const std::string &out, const std::string &background,
             const char *distance = "50", const char *radius = "10000", int32_t stations = 10) const {
        return CalGrid(0, 0, ratios.c_str(), out.c_str(), background.c_str(), distance, radius, stations, "-9999");
    }
    int image(const std::string &grid_file, const std::string &out, const std::string &background,
              const char *relation = "P", int32_t type = 200, const char *slope = "1",
              const char *intercept = "0") const {
        return CalImage(0, 0, grid_file.c_str(), out.c_str(), background.c_str(), relation, type, slope, intercept);
    }
    // The three steps in one run (CalAll) through the temporary folder
    // `temp`, with a distance of 50, a radius of 1000 and 10 stations.
    static int all_steps(const std::string &temp, const std::string &data, const std::string &background,
                         const std::string &out, int32_t type = 200, const char *distance = "50",
                         const char *slope = "1") {
        // The temporary folder comes first, and the radius "1000" and intercept "0" are fixed.
        // Only the type, the distance and the slope may be changed.
        return CalAll(temp.c_str(),
                      0,
                      data.c_str(),
                      background.c_str(),
                      "P",
                      1,
                      ",",
                      "-9999",
                      distance,
                      "1000",
                      10,
                      out.c_str(),
                      type,
                      slope,
                      "0");
    }
    // The words of the library's last refusal.
    static std::string refusal() {
        char words[1024];
        // Passing sizeof words lets the library fill at most the 1024 bytes. After a call that
        // refuses nothing, the tests expect an empty string here.
        CalLastRefusal(words, sizeof words);
        return words;
    }
    // The names in `folder`.
    static std::set<std::string> entries(const std::string &folder) {
        std::set<std::string> names;
        // Lists only the folder's direct entries. A folder that is not there makes the iterator
        // throw. The set keeps the names sorted, so comparing it with an expected set ignores the
        // order the directory gives.
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
};
