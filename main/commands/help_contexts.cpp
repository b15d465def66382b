// Help context numbers of the menu items whose topics the option sets show.
// The numbers are this program's own; each menu item has one.
#include "option_sets.h"

#include <cstring>

namespace veldra::commands {

namespace {

struct HelpContext {
    const char *menuItem;
    int context;
};

const HelpContext kHelpContexts[] = {
    {"MenuFileOpenProject", 2001},
    {"MenuFileOpenBitmap", 2002},
    {"MenuFileRetrieveBitmap", 2003},
    {"MenuFileOpenImage", 2004},
    {"MenuFileRetrieveImage", 2005},
    {"MenuFileOpenIdrisiImage", 2006},
    {"MenuFileOpenIdrisiVector", 2007},
    {"MenuFileOpenErdasImage", 2008},
    {"MenuFileOpenMap", 2009},
    {"MenuFileRetrieveMap", 2010},
    {"MenuFileOpenArcInfo", 2011},
    {"MenuFileRetrieveArcInfo", 2012},
    {"MenuFileOpenArcView", 2013},
    {"MenuFileRetrieveArcView", 2014},
    {"MenuFileOpenText", 2015},
    {"MenuFileRetrieveText", 2016},
    {"MenuFileOpenTable", 2017},
    {"MenuFileOpenFilm", 2018},
    {"MenuFileNewMap", 2019},
    {"MenuFileSaveProject", 2020},
    {"MenuFileSaveBitmap", 2021},
    {"MenuFileSaveText", 2022},
    {"MenuFilePrintCurrentWindow", 2023},
    {"MenuFilePrintAllWindows", 2024},
    {"MenuFileRun", 2025},
    {"MenuWindowSelect", 2026},
    {"MenuWindowDefine", 2027},
};

// The dialog's own topic, for a set without a menu item.
constexpr int kOptionsDialogContext = 1110;

}  // namespace

int helpContextOf(const char *menuItem) {
    if (menuItem)
        for (const HelpContext &h : kHelpContexts)
            if (std::strcmp(h.menuItem, menuItem) == 0) return h.context;
    return kOptionsDialogContext;
}

}  // namespace veldra::commands
