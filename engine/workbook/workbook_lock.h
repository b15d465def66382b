// Whether a spreadsheet program has a workbook open. A program that opens
// a workbook to edit it leaves a lock file beside it until it closes it,
// and saves its own copy over the file later: a workbook written
// meanwhile loses what was written at that save. So a workbook is not
// extended, nor written anew over an existing one, while such a file is
// there. Two kinds are known, named after the workbook's file name:
//
//   .~lock.<name>#   one line of fields separated by commas and ended by a
//                    semicolon: the user's name, the user's login, the
//                    host, the time, the program's settings folder
//   ~$<name>         the owner file: the user's name in its first bytes,
//                    after a byte that gives its length
//
//     std::string why;
//     if (workbook_in_use("data/base.xlsx", why)) refuse(why);
//     // "it is open in a spreadsheet program (its lock file
//     //  data/.~lock.base.xlsx# names Ann Smith on pc7); close it there, ..."
//
// A lock file left behind by a program that stopped without closing the
// workbook blocks it the same way: the reason says to delete it then.
// The lock file is read as untrusted input: at most a few hundred bytes,
// the names cut short and stripped of control characters.
#pragma once

#include <string>

namespace engine {

// True, with the reason in `reason` (naming the lock file and, where it
// says, who holds the workbook), when a lock file of a spreadsheet program
// lies beside the workbook `path`; false when none does.
bool workbook_in_use(const std::string &path, std::string &reason);

}  // namespace engine
