// Conversions between native images and IDRISI images (raw pixel bytes with
// a documentation file, see idrisi_doc.h).
//
// The workers set the pending error on failure; a stop request ends them
// without one. Their outputs are meant to be OutputFiles: whatever a worker
// wrote is kept only when it ends without an error and without a stop.
#pragma once

#include "common/files.h"

namespace engine {

// Imports the IDRISI image `image` described by the documentation text
// `doc` into the new 8-bit native image `native`: the header from the
// documentation (idrisi_doc_to_hdr), then rows x columns bytes. Refused:
// documentation that read_idrisi_doc refuses, sides above 32767 (routine
// "idrisi.idrisi_to_orb"), an image shorter than its documented size.
void idrisi_to_orb(BinaryFile &image, TextFile &doc, BinaryFile &native);

// Exports the 8-bit native image `native` as the IDRISI image `image` and
// its documentation `doc`, which records the smallest and largest byte of
// the pixels. A 16-bit image, and one of no column or no row, are refused
// (routine "idrisi.orb_to_idrisi").
void orb_to_idrisi(BinaryFile &native, BinaryFile &image, TextFile &doc);

}  // namespace engine
