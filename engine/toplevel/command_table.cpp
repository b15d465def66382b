// The engine's command table, in search order: long name, short name,
// what the command does, its driver (null while the command is not part
// of this build) and the letter passed to the driver.
#include "interpreter.h"

namespace engine {
namespace {

// There are 72 rows, and every row here names a driver. Each long name ending in IMAGE, GRID,
// VECTOR, PLOT, BLANK or TRAILER, or with ERDAS, IDRISI, SURFER or ARCVIEW added, repeats a
// shorter row with the same driver and letter. The letters belong to each driver: the series rows
// use X M A I R S C V Z L W H, while the statistics rows use D, T and N for stddev, range and
// count. The driver_convert letters T V G A E S must each match a row of the conversion table.
// Rows passing 0 go to drivers that ignore the letter.
constexpr CommandEntry kCommands[] = {
    {"PROCESS SERIES MAX", "P S X", "series", driver_series, 'X'},
    {"PROCESS SERIES MIN", "P S M", "series", driver_series, 'M'},
    {"PROCESS SERIES AVG", "P S A", "series", driver_series, 'A'},
    {"PROCESS SERIES MEDIAN", "P S I", "series", driver_series, 'I'},
    {"PROCESS SERIES RANGE", "P S R", "series", driver_series, 'R'},
    {"PROCESS SERIES SUM", "P S S", "series", driver_series, 'S'},
    {"PROCESS SERIES COUNT", "P S C", "series", driver_series, 'C'},
    {"PROCESS SERIES STDDEV", "P S V", "series", driver_series, 'V'},
    {"PROCESS SERIES DECLOUD", "P S D", "series", driver_series, 'Z'},
    {"PROCESS SERIES SLOPE", "P S L", "series", driver_series, 'L'},
    {"PROCESS SERIES MAXDATE", "P S T", "series", driver_series, 'W'},
    {"PROCESS SERIES MINDATE", "P S E", "series", driver_series, 'H'},
    {"PROCESS IMAGES ALGEBRA", "P I A", "image algebra", driver_algebra, 0},
    {"PROCESS IMAGES COMPRESS", "P I C", "compress", driver_compress, 0},
    {"PROCESS IMAGES WINDOW", "P I W", "window", driver_window, 0},
    {"PROCESS IMAGES FILTER", "P I F", "filter", driver_filter, 0},
    {"PROCESS IMAGES DIFFERENCE", "P I D", "difference", driver_difference, 0},
    {"PROCESS IMAGES NEW", "P I N", "new image", driver_new_image, 0},
    {"PROCESS IMAGES PASTE", "P I P", "paste", driver_paste, 0},
    {"PROCESS IMAGES MAP", "P I M", "map into image", driver_map, 0},
    {"PROCESS IMAGES MOSAIC", "P I O", "mosaic", driver_mosaic, 0},
    {"PROCESS STATS MAX", "P T X", "statistics", driver_stats, 'X'},
    {"PROCESS STATS MIN", "P T M", "statistics", driver_stats, 'M'},
    {"PROCESS STATS AVG", "P T A", "statistics", driver_stats, 'A'},
    {"PROCESS STATS MEDIAN", "P T I", "statistics", driver_stats, 'I'},
    {"PROCESS STATS STDDEV", "P T S", "statistics", driver_stats, 'D'},
    {"PROCESS STATS RANGE", "P T R", "statistics", driver_stats, 'T'},
    {"PROCESS STATS COUNT", "P T C", "statistics", driver_stats, 'N'},
    {"PROCESS HEADER EDIT", "P H E", "header edit", proc_header, 0},
    {"PROCESS HEADER CHANGE", "P H C", "header change", proc_header_change, 0},
    {"PROCESS HEADER CHANGE VALUE", "P H C V", "header change", proc_header_change, 0},
    {"PROCESS THRESHOLD", "P T", "thresholds", driver_threshold, 0},
    {"PROCESS TORVA AUTOMATIC", "P D A", "interpolation, automatic", driver_torva_automatic, 0},
    {"PROCESS TORVA ASSISTED", "P D S", "interpolation, assisted", driver_torva_assisted, 0},
    {"PROCESS TORVA RATIO FILE", "P D R", "interpolation, ratio file", driver_torva_ratio, 0},
    {"PROCESS TORVA GRID", "P D G", "interpolation, grid", driver_torva_grid, 0},
    {"PROCESS TORVA IMAGE", "P D I", "interpolation, image", driver_torva_image, 0},
    {"PROCESS IMPORT ASCII", "P M A", "ASCII import", driver_import_ascii, 0},
    {"PROCESS IMPORT ASCII IMAGE", "P M A I", "ASCII import", driver_import_ascii, 0},
    {"PROCESS IMPORT BINARY", "P M B", "binary import", driver_import_binary, 0},
    {"PROCESS IMPORT BINARY IMAGE", "P M B I", "binary import", driver_import_binary, 0},
    {"PROCESS IMPORT ERDAS", "P M E", "ERDAS import", driver_import_erdas, 0},
    {"PROCESS IMPORT ERDAS IMAGE", "P M E I", "ERDAS import", driver_import_erdas, 0},
    {"PROCESS IMPORT TRAILER", "P M T", "ERDAS trailer import", driver_convert, 'T'},
    {"PROCESS IMPORT ERDAS TRAILER", "P M E T", "ERDAS trailer import", driver_convert, 'T'},
    {"PROCESS IMPORT IDRISI", "P M I", "IDRISI image import", driver_import_idrisi, 0},
    {"PROCESS IMPORT IDRISI IMAGE", "P M I I", "IDRISI image import", driver_import_idrisi, 0},
    {"PROCESS IMPORT VECTOR", "P M V", "IDRISI vector import", driver_convert, 'V'},
    {"PROCESS IMPORT IDRISI VECTOR", "P M I V", "IDRISI vector import", driver_convert, 'V'},
    {"PROCESS IMPORT SURFER", "P M S", "Surfer grid import", driver_convert, 'G'},
    {"PROCESS IMPORT SURFER GRID", "P M S G", "Surfer grid import", driver_convert, 'G'},
    {"PROCESS IMPORT PLOT", "P M P", "Surfer plot import", driver_import_plot, 0},
    {"PROCESS IMPORT SURFER PLOT", "P M S P", "Surfer plot import", driver_import_plot, 0},
    {"PROCESS IMPORT SHAPE", "P M H", "shapefile import", driver_import_shape, 0},
    {"PROCESS IMPORT ARCVIEW SHAPE", "P M A H", "shapefile import", driver_import_shape, 0},
    {"PROCESS EXPORT ASCII", "P E A", "ASCII export", driver_convert, 'A'},
    {"PROCESS EXPORT ASCII IMAGE", "P E A I", "ASCII export", driver_convert, 'A'},
    {"PROCESS EXPORT BINARY", "P E B", "binary export", driver_export_binary, 0},
    {"PROCESS EXPORT BINARY IMAGE", "P E B I", "binary export", driver_export_binary, 0},
    {"PROCESS EXPORT ERDAS", "P E E", "ERDAS export", driver_convert, 'E'},
    {"PROCESS EXPORT ERDAS IMAGE", "P E E I", "ERDAS export", driver_convert, 'E'},
    {"PROCESS EXPORT IDRISI", "P E I", "IDRISI image export", driver_export_idrisi, 0},
    {"PROCESS EXPORT IDRISI IMAGE", "P E I I", "IDRISI image export", driver_export_idrisi, 0},
    {"PROCESS EXPORT VECTOR", "P E V", "IDRISI vector export", driver_export_vector, 0},
    {"PROCESS EXPORT IDRISI VECTOR", "P E I V", "IDRISI vector export", driver_export_vector, 0},
    {"PROCESS EXPORT SURFER", "P E S", "Surfer grid export", driver_convert, 'S'},
    {"PROCESS EXPORT SURFER GRID", "P E S G", "Surfer grid export", driver_convert, 'S'},
    {"PROCESS EXPORT BLANK", "P E L", "Surfer blanking export", driver_export_blank, 0},
    {"PROCESS EXPORT SURFER BLANK", "P E S L", "Surfer blanking export", driver_export_blank, 0},
    {"PROCESS EXPORT SHAPE", "P E H", "shapefile export", driver_export_shape, 0},
    {"PROCESS EXPORT ARCVIEW SHAPE", "P E A H", "shapefile export", driver_export_shape, 0},
    {"PROCESS REPROJECT", "P R", "reprojection", driver_reproject, 0},
};

}  // namespace

// The table has static storage and is never changed, so the returned pointer stays valid for as
// long as the program runs.
const CommandEntry *command_table(std::size_t &count) {
    // std::size takes the row count from the array itself, so adding a row needs no other change.
    count = std::size(kCommands);
    return kCommands;
}

}  // namespace engine
