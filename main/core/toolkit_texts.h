// The texts that the toolkit draws itself in standard dialogs (the Yes and
// No of a question box, the labels and buttons of the file dialog) follow
// the interface language, so that a French or Spanish window does not show
// English buttons among its own captions.
#pragma once

#include <QtGlobal>

// Installs the toolkit's own translation for the language of the offset
// (French or Spanish) or removes it (English). Without an application
// object, or when the translation is not installed on the system, the
// toolkit keeps its English texts.
void UseToolkitTexts(qint16 languageOffset);
