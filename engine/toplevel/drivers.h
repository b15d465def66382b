// Drivers of the engine commands. A driver reads and checks its parameters
// with the readers, opens its inputs, creates its output through an
// OutputFile (file_safety/output_file.h) naming every input, runs one worker,
// closes the inputs and commits the output, which is put in place only
// when the worker succeeded; the outcome is the pending error. The series
// and statistics drivers take the letter of the statistic.
#pragma once

namespace engine {

using Driver = void (*)(char letter);

void driver_threshold(char letter);
void driver_reproject(char letter);
void driver_paste(char letter);
void driver_mosaic(char letter);

// Series statistics (the letter selects the statistic), the difference of
// two images and the raw export of an image's pixel data.
void driver_series(char letter);
void driver_difference(char letter);
void driver_export_binary(char letter);

// Raster commands.
void driver_algebra(char letter);
void driver_compress(char letter);
void driver_window(char letter);
void driver_new_image(char letter);
void driver_import_binary(char letter);
void driver_filter(char letter);

// Header commands.
void proc_header(char letter);
void proc_header_change(char letter);

// The TORVA rainfall interpolation, through the interpolation library.
void driver_torva_automatic(char letter);
void driver_torva_assisted(char letter);
void driver_torva_ratio(char letter);
void driver_torva_grid(char letter);
void driver_torva_image(char letter);

// The conversions of one shape (toplevel/conversions.h): the letter picks
// the conversion.
void driver_convert(char letter);

// ASCII grids.
void driver_import_ascii(char letter);

// Statistics of image series over a map's features (the letter selects
// the statistic) and the burning of a map's features into an image.
void driver_stats(char letter);
void driver_map(char letter);

// ERDAS 7.4 images.
void driver_import_erdas(char letter);

// IDRISI images.
void driver_import_idrisi(char letter);
void driver_export_idrisi(char letter);

// Surfer blanking files and plot files.
void driver_export_blank(char letter);
void driver_import_plot(char letter);

// Vector maps: shapefiles and IDRISI vector files.
void driver_import_shape(char letter);
void driver_export_shape(char letter);
void driver_export_vector(char letter);

}  // namespace engine
