/*
 * Maps the English reasons of the engine's write to texts of the interface language. The form
 * table pairs each reason's English wording with its text id. It marks with Nested the places
 * whose values are reasons in turn: the failure named before old content was put back or kept
 * aside, and the kind and remedy named where a claim goes. WriteReasonText decodes the write's
 * bytes in the local 8-bit encoding and passes them with this table to WordedInLanguage, which
 * shapes each plain value with OneLine.
 */
#include "core/write_reasons.h"

#include "core/shown_name.h"
#include "core/worded_forms.h"

namespace {

// The forms of the write's reasons. A reason after which the old content
// was put back, or kept aside, holds the reason of the failure first.
constexpr WordedForm kForms[] = {
    {"its name ends in a slash, as a folder's does, and there is no such folder", 9100},
    {"the temporary file beside it cannot be made in the folder %1: %2", 9101},
    {"it was replaced by another file meanwhile", 9102},
    {"it is a symbolic link of another user (%1) in a sticky folder that others may write: not followed", 9103},
    {"\"%1\" is a symbolic link of another user (%2) in a sticky folder that others may write: not followed", 9104},
    {"its old content cannot be copied aside: %1", 9105},
    {"another file took its name while it was opened", 9106},
    {"it stays its owner's only when changed in place, and its name no longer leads to it", 9107},
    {"%1, and its old content was put back", 9108, Nested(1)},
    {"its name no longer leads to it", 9109},
    {"%1, and its old content, which could not be put back (%2), is kept whole in \"%3\", which its owner %4 can "
     "read and copy back over it",
     9110,
     Nested(1)},
    {"%1, and its old content, which could not be put back (%2), is kept whole in \"%3\", which you can copy back "
     "over it (its owner %4 cannot read it)",
     9111,
     Nested(1)},
    {"it cannot be read again: %1", 9112},
    {"its extended attributes cannot be read: %1", 9113},
    // Why a file cannot be held: what lies where its claim goes.
    {"\"%1\" beside it (%2's) is a claim this user may not open, and no command holds it: %3", 9182, Nested(3)},
    {"\"%1\" beside it is %2 (%3's), not this program's claim: %4", 9183, Nested(2, 4)},
    {"remove or rename it", 9184},
    {"ask %1 to remove it", 9185},
    {"a file open to users who may not write it", 9186},
    {"a symbolic link", 9187},
    {"a folder", 9188},
    {"a named pipe", 9189},
    {"a special file", 9190},
    {"a file of more than one link", 9191},
    {"a file of a user who may not write it", 9192},
};

}  // namespace

QString WriteReasonText(const std::string &why) {
    // For example, "it was replaced by another file meanwhile, and its old content was put back"
    // matches form 9108 with %1 "it was replaced by another file meanwhile". Because place 1 is
    // nested, that value is matched again, against 9102, so both parts come out in the interface
    // language. When two forms could match the same text, the first in the table wins.
    return WordedInLanguage(QString::fromLocal8Bit(why), kForms, OneLine);
}
