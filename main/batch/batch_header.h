// "Process Header Edit" from a batch line: the line's 20 values are the image
// path, the title and the header fields in record order.
#pragma once

#include "mvp5.h"

// Reads BatchLine's fields as they stand into ImgName and header (title cut
// to 80 characters); a field that is not a number throws
// std::runtime_error ("Type mismatch", "Overflow").
void BatchReadHeaderParams(ImageHeader &header);
// Writes the header of the line into the image ImgName through the
// processing library. A failed save is reported: with the library's pending
// error when it has one, else with a message of its own
// ("Batchwrk.BatchHeaderEdit"). True when saved.
bool BatchHeaderEdit();
