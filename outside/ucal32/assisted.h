// The assisted run (CalAssisted): settings chosen from the stations and the
// background, written to assist.ini in the temporary directory, then the
// three steps with them.
//
// The choice: the delimiter is "," when a line of the station file holds a
// comma, else " "; relation "P"; 9 pixels; grid lines half the mean
// spacing of the stations with a value apart (the mean spacing being the
// side of the background's area shared out among them), but no more than
// 1000 nodes across; a radius of three mean spacings; the 8 nearest
// stations; image type 200 with intercept min(0, least value) and a slope
// that puts the greatest value within class 254. Distances, radius and
// slope are rounded up to 1, 2 or 5 times a power of ten.
#pragma once

#include <string>

#include "all_steps.h"

namespace ucal32 {

constexpr const char *kAssistFileName = "assist.ini";

// The settings for the files (temp_dir, data_file, background,
// output_image and missing set by the caller); 0 or the code of a failed
// read of the station file or the background.
int choose_settings(AllSettings &settings);

// assist.ini's Key=Value lines of the settings.
std::string assist_text(const AllSettings &settings);

// Chooses the settings, writes assist.ini and runs the three steps. 0 or a
// code.
int run_assisted(const std::string &data_file, const std::string &background, const std::string &output_image,
                 const std::string &missing, const std::string &temp_dir);

}  // namespace ucal32
