// "PROCESS IMAGES PASTE": copies a native image into a larger one at the
// place where its top-left pixel falls by the two images' projections.
#pragma once

#include "common/files.h"

namespace engine {

// Copies every pixel of `source` (open, at its start) into `destination`
// (open for update, at its start), one for one: the source's row 0, column
// 0 lands on the destination's pixel nearest to the same geographic
// position (rounded halves to even). Rows are read in groups as large as
// memory allows (at most 2000) and written back group by group, with
// progress per source row; a stop request ends the work without an error.
// A source that would not lie wholly inside the destination fails with
// "Input image extends beyond output image" and changes nothing; so does a
// source whose place cannot be worked out ("Input image cannot be placed in
// output image") and one of another pixel size. The destination's header
// and the pixels outside the pasted rectangle stay as they are.
void pix_auto_paste(BinaryFile &source, BinaryFile &destination);

}  // namespace engine
