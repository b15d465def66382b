// The option sets of the Options group: the preferences that batch lines,
// the command line and requests may change (display, project window, child
// window size and margins, request directories, interface language). No row
// names a file; yes/no rows show the interface language's letters and keep
// "Y" or "N", the language row shows the languages' names in the interface
// language and keeps "English", "French" or "Spanish".
#include "commands/option_sets.h"

#include "core/language.h"

namespace option_sets {

using namespace veldra::commands;

const OptionSetDef optionsDisplay{.field1isFile = false,
                                  .rows = {{.prompt = 4500, .type = YesNoType, .key = "ShowLegends"},
                                           {.prompt = 4501, .type = YesNoType, .key = "ShowButtonBar"},
                                           {.prompt = 4502, .type = YesNoType, .key = "ShowStatusBar"},
                                           {.prompt = 4507, .type = YesNoType, .key = "ShowSplashScreen"}},
                                  .savedKeys = {"ShowLegends", "ShowButtonBar", "ShowStatusBar", "ShowSplashScreen"},
                                  .yesNoLetters = true,
                                  .readBack = false};
const OptionSetDef optionsProject{.field1isFile = false,
                                  .rows = {{.prompt = 4510, .type = IntegerType, .key = "PrjWidth"},
                                           {.prompt = 4511, .type = YesNoType, .key = "PrjSettings"}},
                                  .savedKeys = {"PrjWidth", "PrjSettings"},
                                  .yesNoLetters = true,
                                  .readBack = false};
// A window reading the parameter text keeps the maximize field as written.
const OptionSetDef optionsDefineWindowSize{
    .field1isFile = false,
    .rows = {{.prompt = 4520, .type = YesNoType, .key = "SubWinMaximize"},
             {.prompt = 4521, .type = IntegerType, .key = "SubWinWidth"},
             {.prompt = 4522, .type = IntegerType, .key = "SubWinHeight"},
             {.prompt = 4523, .type = IntegerType, .key = "SubWinX1"},
             {.prompt = 4524, .type = IntegerType, .key = "SubWinY1"},
             {.prompt = 4525, .type = IntegerType, .key = "SubWinX2"},
             {.prompt = 4526, .type = IntegerType, .key = "SubWinY2"}},
    .savedKeys = {"SubWinMaximize", "SubWinWidth", "SubWinHeight", "SubWinX1", "SubWinY1", "SubWinX2", "SubWinY2"},
    .yesNoLetters = true};
const OptionSetDef optionsCommunications{.field1isFile = false,
                                         .rows = {{.prompt = 4530, .type = StringType, .key = "ComInput"},
                                                  {.prompt = 4531, .type = StringType, .key = "ComOutput"},
                                                  {.prompt = 4532, .type = IntegerType, .key = "ComInterval"}},
                                         .savedKeys = {"ComInput", "ComOutput", "ComInterval"},
                                         .readBack = false};
// The three languages as the interface language names them; the variable
// keeps the stored name.
QString languageChoices() {
    QStringList names;
    for (const QString &name : StoredLanguageNames()) names << ShownLanguageName(name);
    return names.join(u',');
}

const OptionSetDef optionsLanguage{
    .field1isFile = false,
    .rows = {{.prompt = 9163, .type = ListType, .key = "LangName", .choices = languageChoices, .languageName = true}},
    .savedKeys = {"LangName"},
    .readBack = false};

}  // namespace option_sets
