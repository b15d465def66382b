// Draws an IDRISI or ERDAS 7.4 image through libmvd5.so, as an "Idrisi" or
// "Erdas" window does, and prints what the picture shows for every image
// pixel, for foreign_vs_gdal.py to compare with the values GDAL reads.
//
//   foreign_tool idrisi NAME_WITHOUT_EXTENSION
//   foreign_tool erdas FILE RED_BAND GREEN_BAND BLUE_BAND
//
// Output: "drawn Y1 X1 Y2 X2" (the image window written back), then one line
// "COLUMN ROW RED GREEN BLUE" per image pixel, top row first, found through
// GetImageCoords over every picture pixel. Picture pixels of one image pixel
// in different colours, or an image pixel shown nowhere, fail the run.
// A refused image prints "refused MESSAGE" and exits with 3.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mvd5_library.h"

namespace {

constexpr int kSide = 240;

int usage() {
    std::fprintf(stderr,
                 "usage: foreign_tool idrisi NAME_WITHOUT_EXTENSION\n"
                 "       foreign_tool erdas FILE RED GREEN BLUE\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) return usage();
    const std::string kind = argv[1];
    if (!((kind == "idrisi" && argc == 3) || (kind == "erdas" && argc == 6))) return usage();
    if (mvd5_library() == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }

    std::vector<uint32_t> picture(kSide * kSide, 0xFF808080u), screen(kSide * kSide, 0);
    Mvd5Canvas canvas{};
    canvas.picture = {reinterpret_cast<uint8_t *>(picture.data()), kSide, kSide, kSide * 4};
    canvas.screen = {reinterpret_cast<uint8_t *>(screen.data()), kSide, kSide, kSide * 4};
    const int16_t id = MVD5(mvdWindowInit)(&canvas, 1, 0, 0, 0, 0);
    if (id <= 0) {
        std::fprintf(stderr, "no engine window\n");
        return 2;
    }

    int16_t y1 = 0, x1 = 0, y2 = 0, x2 = 0;
    const int16_t drawn = kind == "idrisi" ? MVD5(DisplayWindowIdrisi)(&canvas, argv[2], &y1, &x1, &y2, &x2, 0)
                                           : MVD5(DisplayWindowErdas)(&canvas,
                                                                      argv[2],
                                                                      int16_t(std::atoi(argv[3])),
                                                                      int16_t(std::atoi(argv[4])),
                                                                      int16_t(std::atoi(argv[5])),
                                                                      &y1,
                                                                      &x1,
                                                                      &y2,
                                                                      &x2,
                                                                      0);
    if (drawn == 0 || MVD5(mvdErrorOK)() == 0) {
        char message[MVD5_TEXT_SIZE], routine[MVD5_TEXT_SIZE];
        MVD5(mvdGetError)(message, sizeof message, routine, sizeof routine);
        std::printf("refused %s\n", message);
        MVD5(DisplayWindowDump)(id);
        return 3;
    }
    MVD5(DisplayWindowStore)(&canvas, &canvas.picture);  // as the picture box keeps it
    std::printf("drawn %d %d %d %d\n", y1, x1, y2, x2);

    // The colour shown for each image pixel, seen from every picture pixel.
    std::map<std::pair<int, int>, uint32_t> shown;  // (row, column) -> RGB
    int failures = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            int16_t column = 0, row = 0;
            if (MVD5(GetImageCoords)(int16_t(x), int16_t(y), &column, &row) == 0) continue;
            const uint32_t colour = picture[std::size_t(y) * kSide + std::size_t(x)] & 0xFFFFFFu;
            const auto [place, added] = shown.emplace(std::make_pair(int(row), int(column)), colour);
            if (!added && place->second != colour && failures++ < 5)
                std::fprintf(stderr,
                             "image pixel (%d, %d) shows %06x at (%d, %d), elsewhere %06x\n",
                             column,
                             row,
                             colour,
                             x,
                             y,
                             place->second);
        }
    }
    for (int row = y1; row <= y2; ++row) {
        for (int column = x1; column <= x2; ++column) {
            const auto found = shown.find({row, column});
            if (found == shown.end()) {
                if (failures++ < 5) std::fprintf(stderr, "image pixel (%d, %d) is shown nowhere\n", column, row);
                continue;
            }
            const uint32_t c = found->second;
            std::printf("%d %d %u %u %u\n", column, row, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
        }
    }
    MVD5(DisplayWindowDump)(id);
    return failures == 0 ? 0 : 1;
}
