/*
 * Handles part names as slash-separated text: resolving dot pieces, taking a part's folder and
 * naming its relationships part.
 */
#include "workbook/part_names.h"

#include <vector>

namespace engine {

std::string normalised_part(const std::string &path) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    // The <= test lets the piece after the last slash be read. Empty and "." pieces are dropped,
    // and ".." at the top is ignored: "/xl//../a.xml" gives "a.xml".
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        std::string piece = path.substr(at, slash - at);
        if (piece == "..") {
            if (!pieces.empty()) pieces.pop_back();
        } else if (!piece.empty() && piece != ".") {
            pieces.push_back(piece);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string &p : pieces) out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string folder_of(const std::string &part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

std::string relationships_part(const std::string &part) {
    const std::size_t slash = part.rfind('/');
    // "xl/workbook.xml" splits into "xl/" and "workbook.xml", giving "xl/_rels/workbook.xml.rels".
    return folder_of(part) + "_rels/" + (slash == std::string::npos ? part : part.substr(slash + 1)) + ".rels";
}

}  // namespace engine
