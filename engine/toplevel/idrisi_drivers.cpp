// Drivers of the IDRISI image import and export.
#include <string>

#include "common/companion.h"
#include "common/files.h"
#include "common/pending_error.h"
#include "common/shown_name.h"
#include "file_safety/file_identity.h"
#include "file_safety/output_file.h"
#include "formats/idrisi.h"
#include "formats/idrisi_doc.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"

namespace engine {

// Reads the IDRISI name, then the image name; the documentation file is located from the IDRISI
// name, and both files must open before the output is created.
void driver_import_idrisi(char) {
    std::string idrisi_name, image_name;
    if (!getfilename(idrisi_name) || !getfilename(image_name)) return;
    BinaryFile idrisi;
    if (!OpenFile(idrisi, idrisi_name, kRead)) return;
    const std::string doc_name = find_idrisi_doc(idrisi_name);
    TextFile doc;
    if (!OpenText(doc, doc_name, kRead)) return;
    OutputFile image;
    // Both inputs are listed to create, so the new image may be neither of them.
    if (!image.create(image_name, {idrisi_name, doc_name})) return;
    idrisi_to_orb(idrisi, doc, image.binary());
    // The inputs are closed before the commit, which puts the converted image in place.
    CloseText(doc);
    CloseFile(idrisi);
    image.commit();
}

void driver_export_idrisi(char) {
    std::string image_name, idrisi_name;
    if (!getfilename(image_name) || !getfilename(idrisi_name)) return;
    // The documentation name is derived from the IDRISI name, and it is refused when it matches
    // that name as text or names the same file on disk, because the two outputs would then be one
    // file.
    const std::string doc_name = idrisi_doc_name(idrisi_name);
    if (doc_name == idrisi_name || same_file(doc_name, idrisi_name)) {
        set_dll_error("The IDRISI image \"" + shown_name(idrisi_name) + "\" cannot be its own documentation file.",
                      "toplevel.driver_export_idrisi");
        return;
    }
    BinaryFile image;
    if (!OpenFile(image, image_name, kRead)) return;
    OutputFile idrisi, doc;
    // Both outputs are created before any data is converted; each lists the image as an input it
    // may not be.
    if (!idrisi.create(idrisi_name, {image_name}) || !doc.create_text(doc_name, {image_name})) return;
    // One pass over the image writes both the raster and its documentation text.
    orb_to_idrisi(image, idrisi.binary(), doc.text());
    CloseFile(image);
    // The image and its documentation are put in place together or not at all.
    OutputFile::commit_all({&idrisi, &doc});
}

}  // namespace engine
