/*
 * Walks the styles part once, counting the xf elements directly inside cellXfs and adding the
 * zero-based position of each whose protection child gives locked a false value.
 */
#include "workbook/locked_cells.h"

#include <string_view>

#include "workbook/xml_part.h"

namespace engine {

bool unlocked_formats(ZipArchive &zip, const std::string &styles_part, std::set<std::string> &unlocked,
                      std::string &error) {
    // Without a styles part no format unlocks a cell, and that is no failure.
    if (styles_part.empty() || !zip.has_part(styles_part)) return true;
    struct Handler : XmlHandler {
        std::set<std::string> *unlocked;
        int depth = 0;
        bool in_cell_formats = false;
        std::size_t formats = 0;  // the cell formats seen
        void start(std::string_view name, const char **a) override {
            ++depth;
            // Each child of the root sets the flag anew, so xf elements of other lists are not
            // counted.
            if (depth == 2) {
                in_cell_formats = name == "cellXfs";
            } else if (depth == 3 && in_cell_formats && name == "xf") {
                ++formats;
            } else if (depth == 4 && in_cell_formats && formats > 0 && name == "protection") {
                const char *locked = attribute(a, "locked");
                // formats - 1 is the position of the enclosing xf: a protection in the third xf
                // adds "2".
                if (locked && !is_true(locked)) unlocked->insert(std::to_string(formats - 1));
            }
        }
        void end(std::string_view) override { --depth; }
    } handler;
    handler.unlocked = &unlocked;
    return parse_part(zip, styles_part, handler, error) == Parsed::kRead;
}

}  // namespace engine
