// Drivers of the engine commands. A driver reads its parameters with the
// readers, opens its files, runs one worker and closes the files again in
// reverse order on every path; the outcome is the pending error. The series
// and statistics drivers take the letter of the statistic.
#pragma once

namespace engine {

using Driver = void (*)(char letter);

void driver_threshold(char letter);
void driver_reproject(char letter);
void driver_paste(char letter);

// Series statistics (the letter selects the statistic), the difference of
// two images and the raw export of an image's pixel data.
void driver_series(char letter);
void driver_difference(char letter);
void driver_export_binary(char letter);

}  // namespace engine
