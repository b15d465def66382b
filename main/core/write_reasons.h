// Why a write of the main program's was refused or failed, in the
// interface language. The engine's write (engine/file_safety/safe_write.h)
// words its reasons in English, to follow a file's name ("it is
// read-only"); the main program shows each of the forms the write gives in
// the user's language (core/worded_forms.h), with the names and the
// system's words in it as the write gave them. A reason of any other form
// (the system's own words for an error) stays as it is.
//
//     WriteReasonText("the temporary file beside it cannot be made in the folder /d: Permission denied")
//     in French: "le fichier temporaire ne peut pas être créé à côté de lui dans le dossier /d : Permission denied"
#pragma once

#include <QString>

#include <string>

// The reason `why` (the write's text, whose names the write showed as
// names already) in the interface language, each value in it kept one line
// (core/shown_name.h: OneLine, never a second escape). Never throws: a form
// the table of texts lacks stays English.
QString WriteReasonText(const std::string &why);
