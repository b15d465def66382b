#include "workbook_settings.h"

#include <algorithm>
#include <iterator>

#include "workbook_parts.h"

namespace engine {
namespace {

// A setting an element holds in an attribute: `plain` lists, separated by
// blanks, the values that show as the writer's default does or that
// writing the workbook again keeps ("*": any value, "": none, the
// attribute must be missing); any other value is noted as `what`. The
// settings of an element stand together in the table.
struct Setting {
    std::string_view element, attribute, plain, what;
};
constexpr Setting kSettings[] = {
    // A sheet's view: its zoom and whether its tab is selected are kept;
    // the selection and the cell at the top left are where a person left
    // it.
    {"sheetView", "workbookViewId", "*", ""},
    {"sheetView", "tabSelected", "*", ""},
    {"sheetView", "topLeftCell", "*", ""},
    {"sheetView", "zoomScale", "*", ""},
    {"sheetView", "zoomScaleNormal", "*", ""},
    {"sheetView", "showFormulas", "0", "formulas shown"},
    {"sheetView", "showGridLines", "1", "hidden grid lines"},
    {"sheetView", "showRowColHeaders", "1", "hidden row and column headings"},
    {"sheetView", "showZeros", "1", "hidden zeros"},
    {"sheetView", "rightToLeft", "0", "a sheet shown from right to left"},
    {"sheetView", "showRuler", "1", "a hidden ruler"},
    {"sheetView", "showOutlineSymbols", "1", "hidden outline symbols"},
    {"sheetView", "defaultGridColor", "1", "a grid colour"},
    {"sheetView", "colorId", "64", "a grid colour"},
    {"sheetView", "showWhiteSpace", "1", "hidden white space"},
    {"sheetView", "view", "normal", "a page layout view"},
    {"sheetView", "windowProtection", "0", "window protection"},
    {"sheetView", "zoomScalePageLayoutView", "0 100", "a page layout zoom"},
    {"sheetView", "zoomScaleSheetLayoutView", "0 100", "a page break preview zoom"},
    // The workbook's window: the active tab and the first tab shown are
    // kept; its place and size (and whether it is minimized, and how wide
    // its tab bar is) are where a person left it, which every save writes
    // anew.
    {"workbookView", "activeTab", "*", ""},
    {"workbookView", "firstSheet", "*", ""},
    {"workbookView", "xWindow", "*", ""},
    {"workbookView", "yWindow", "*", ""},
    {"workbookView", "windowWidth", "*", ""},
    {"workbookView", "windowHeight", "*", ""},
    {"workbookView", "minimized", "*", ""},
    {"workbookView", "tabRatio", "*", ""},
    {"workbookView", "visibility", "visible", "a hidden workbook window"},
    {"workbookView", "showHorizontalScroll", "1", "hidden scroll bars"},
    {"workbookView", "showVerticalScroll", "1", "hidden scroll bars"},
    {"workbookView", "showSheetTabs", "1", "hidden sheet tabs"},
    {"workbookView", "autoFilterDateGrouping", "1", "filters that do not group dates"},
    {"workbookPr", "date1904", "0", "dates counted from 1904"},
    // Rows and cells: a row's height without a height of its own and the
    // marks of its extent and borders follow from its cells.
    {"row", "r", "*", ""},
    {"row", "spans", "*", ""},
    {"row", "ht", "*", ""},
    {"row", "s", "*", ""},
    {"row", "thickTop", "*", ""},
    {"row", "thickBot", "*", ""},
    {"row", "customHeight", "0", "row heights"},
    {"row", "hidden", "0", "hidden rows"},
    {"row", "customFormat", "0", "row formatting"},
    {"row", "outlineLevel", "0", "grouped rows"},
    {"row", "collapsed", "0", "grouped rows"},
    {"row", "ph", "0", "phonetic text shown"},
    {"c", "r", "*", ""},
    {"c", "s", "*", ""},
    {"c", "t", "*", ""},
    {"c", "ph", "0", "phonetic text shown"},
    // What every row and column of a sheet has.
    {"sheetFormatPr", "baseColWidth", "8", "a default column width"},
    {"sheetFormatPr", "defaultColWidth", "", "a default column width"},
    {"sheetFormatPr", "defaultRowHeight", "*", ""},
    {"sheetFormatPr", "customHeight", "0", "a default row height"},
    {"sheetFormatPr", "zeroHeight", "0", "hidden rows"},
    {"sheetFormatPr", "thickTop", "*", ""},
    {"sheetFormatPr", "thickBottom", "*", ""},
    {"sheetFormatPr", "outlineLevelRow", "*", ""},
    {"sheetFormatPr", "outlineLevelCol", "*", ""},
    // A sheet's properties; its code name is that of macros, which are
    // noted as a part of their own.
    {"sheetPr", "codeName", "*", ""},
    {"sheetPr", "filterMode", "0", "a filter"},
    {"outlinePr", "summaryBelow", "1", "outline settings"},
    {"outlinePr", "summaryRight", "1", "outline settings"},
    {"outlinePr", "applyStyles", "0", "outline settings"},
    {"outlinePr", "showOutlineSymbols", "1", "hidden outline symbols"},
    {"pageSetUpPr", "autoPageBreaks", "1", "page breaks"},
    {"pageSetUpPr", "fitToPage", "0", "print settings"},
    // Print margins are read as values; an empty header and footer print
    // nothing.
    {"pageMargins", "left", "*", ""},
    {"pageMargins", "right", "*", ""},
    {"pageMargins", "top", "*", ""},
    {"pageMargins", "bottom", "*", ""},
    {"pageMargins", "header", "*", ""},
    {"pageMargins", "footer", "*", ""},
    {"headerFooter", "differentOddEven", "0", "print headers and footers"},
    {"headerFooter", "differentFirst", "0", "print headers and footers"},
    {"headerFooter", "scaleWithDoc", "1", "print headers and footers"},
    {"headerFooter", "alignWithMargins", "1", "print headers and footers"},
};

// The elements whose settings are all known, and how a message names one
// unknown to them.
constexpr std::pair<std::string_view, std::string_view> kKnownElements[] = {
    {"sheetView", "the view setting "},
    {"workbookView", "the window setting "},
    {"row", "the row setting "},
    {"c", "the cell setting "},
    {"sheetFormatPr", "the sheet format setting "},
    {"sheetPr", "the sheet setting "},
    {"outlinePr", "the outline setting "},
    {"pageSetUpPr", "the page setup setting "},
    {"pageMargins", "the margin setting "},
    {"headerFooter", "the header and footer setting "},
};

// Attributes of another namespace that mean nothing for what a workbook
// shows: a revision id, the descent of a row's text.
constexpr std::string_view kPlainMarks[] = {"uid", "dyDescent"};

bool listed(std::string_view list, std::string_view value) {
    if (list == "*") return true;
    while (!list.empty()) {
        const std::size_t blank = list.find(' ');
        if (list.substr(0, blank) == value) return true;
        if (blank == std::string_view::npos) break;
        list.remove_prefix(blank + 1);
    }
    return false;
}

}  // namespace

std::string_view setting_value(std::string_view value) {
    if (value == "true") return "1";
    if (value == "false") return "0";
    return value;
}

void note_settings(std::string_view element, const char **attributes, std::string &unkept) {
    if (!unkept.empty() || !*attributes) return;
    const auto of_element = [&](const Setting &s) { return s.element == element; };
    const Setting *first = std::find_if(std::begin(kSettings), std::end(kSettings), of_element);
    const Setting *last = std::find_if_not(first, std::end(kSettings), of_element);
    const auto known = std::find_if(
        std::begin(kKnownElements), std::end(kKnownElements), [&](const auto &k) { return k.first == element; });
    if (first == last && known == std::end(kKnownElements)) return;
    for (const char **a = attributes; *a; a += 2) {
        const std::string_view name = local_name(*a);
        const bool namespaced = std::string_view(*a).find('|') != std::string_view::npos;
        if (namespaced) {
            if (std::find(std::begin(kPlainMarks), std::end(kPlainMarks), name) != std::end(kPlainMarks)) continue;
        } else {
            const Setting *setting = std::find_if(first, last, [&](const Setting &s) { return s.attribute == name; });
            if (setting != last) {
                if (!listed(setting->plain, setting_value(a[1]))) {
                    unkept = setting->what;
                    return;
                }
                continue;
            }
        }
        if (known != std::end(kKnownElements)) {
            unkept = std::string(known->second) + std::string(name);
            return;
        }
    }
}

}  // namespace engine
