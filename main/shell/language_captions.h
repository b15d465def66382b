// Caption loaders of the windows of the main window's shell (module
// Language): each sets a fixed list of its window's texts from the string
// table in the interface language.
//
// LoadFormMainMenu: the menu captions, then the 25 tooltips of the main
// toolbar, then each processing button's caption followed by its entries,
// then the tool tips of the status bar's panels and the names of the two
// toolbars. A text that the language lacks is reported with the loader's
// routine name ("Language.LoadFormMainMenu", "Language.LoadFormAbout");
// the texts set before it stay and the rest keep their designed values.
// LoadFormToolbars and LoadFormPreferences have no report of their own: a
// text the language lacks keeps its designed English value.
#pragma once

class FormAbout;
class FormMain;
class FormPreferences;
class FormToolbars;

void LoadFormMainMenu(FormMain &form);
void LoadFormAbout(FormAbout &form);
void LoadFormToolbars(FormToolbars &form);
void LoadFormPreferences(FormPreferences &form);
