#include "options_form.h"

#include "app/language.h"
#include "core_links.h"

namespace veldra::commands {

namespace {
OptionsDialogRunner &runner() {
  static OptionsDialogRunner r;
  return r;
}
}  // namespace

OptionsForm &FormOpts() {
  static OptionsForm form;
  return form;
}

void SetField1isFile(bool flag) { FormOpts().field1isFile = flag; }

void SetOptionRowMultiValue(int row, bool multiValue) {
  if (row >= 0 && row < kOptionRows) FormOpts().rows[std::size_t(row)].multiValue = multiValue;
}

void SetOptionRowCoordinatePair(int row, bool pair) {
  if (row >= 0 && row < kOptionRows) FormOpts().rows[std::size_t(row)].coordinatePair = pair;
}

void setOptionsDialogRunner(OptionsDialogRunner r) { runner() = std::move(r); }

bool runOptionsDialog() { return runner() ? runner()(FormOpts()) : false; }

void ClearFields() {
  for (OptionRow &row : FormOpts().rows) row = OptionRow{};
}

FieldCheckContext checkContextOf(const OptionRow &row) {
  FieldCheckContext context;
  context.fileExistsOrEmpty = [](const QString &name) { return FileExistsOrEmpty(name); };
  try {
    context.yesLetter = GetText(kTextYes).toUpper();
    context.noLetter = GetText(kTextNo).toUpper();
  } catch (const LanguageError &) {
    // Without the table the stored letters stand in.
  }
  context.listItems = row.listItems;
  context.multiValue = row.multiValue;
  context.coordinatePair = row.coordinatePair;
  return context;
}

}  // namespace veldra::commands

using namespace veldra::commands;

void SetupOptionField(int row, const QString &prompt, ParamRef value, int type, const QString &list) {
  if (row < 0 || row >= kOptionRows || type < 0 || type >= kOptionTypeCount) return;
  OptionRow &r = FormOpts().rows[std::size_t(row)];
  r = OptionRow{};
  r.prompt = prompt;
  r.type = OptionTypeCode(type);
  r.text = paramText(value);
  if (r.type == YesNoType) {
    r.listItems = {GetText(kTextYes), GetText(kTextNo)};
  } else if (r.type == ListType) {
    // Items are taken one by one up to the first empty one; later items are lost.
    for (const QString &item : list.split(QLatin1Char(','))) {
      const QString trimmed = item.trimmed();
      if (trimmed.isEmpty()) break;
      r.listItems << trimmed;
    }
  }
  r.visible = true;
}

bool ReadOptionRow(int k, ParamRef v, QString *error) {
  if (k < 0 || k >= kOptionRows) return *error = QStringLiteral("Subscript out of range"), false;
  return assignFromText(v, FormOpts().rows[std::size_t(k)].text, error);
}
