// Files that belong together, replaced together: the main file, index,
// table and code page of a shapefile. Whenever the process that replaces a
// set ends (a kill, a crash, a power cut), the next reader finds the old
// set whole or the new set whole, never a new main file beside an old
// index.
//
// Each member is written through its own OutputFile (output_file.h), which
// holds it from its creation. commit_file_set then
//   1. writes a journal beside the first member, `.<its file name>.veldra-set`,
//      listing every member and whether it was there before; the journal
//      reaches the disk, and stays locked (flock) while the replacement lasts;
//   2. moves each old member aside to `.<its file name>.veldra-old`;
//   3. puts the new members in place (OutputFile::commit_all);
//   4. renames the journal to `.<first member's file name>.veldra-set-done`:
//      from here on the new set stands;
//   5. removes the old members moved aside, then the journal.
//
// A set left half-way by a process that ended is put back by
// settle_file_set, which the readers of a set (the shapefile readers) and
// the next replacement call before they use it. Before step 4 the old
// members go back to their names and new members that had no old one are
// removed: the old set whole. From step 4 on, the old members still aside
// are removed: the new set whole. A journal that is still locked belongs to
// a replacement under way in another process and is left alone; a name of
// the forms above that no journal lists is never touched.
//
//     OutputFile shp, shx, dbf;
//     if (!shp.create("o.shp") || !shx.create("o.shx") || !dbf.create("o.dbf")) return;
//     write(shp.binary(), shx.binary(), dbf.binary());
//     commit_file_set({&shp, &shx, &dbf});   // the old set stays when this fails
//
// A member named through a symbolic link is replaced where the link leads,
// as OutputFile replaces it, and moved aside beside that file.
#pragma once

#include <initializer_list>
#include <string>

#include "output_file.h"

namespace engine {

// Puts the outputs in place as one set, the first naming it. Each must have
// been created and written. As with OutputFile::commit_all, nothing is
// replaced when an error was set since an output was created or a stop was
// requested; the outputs are discarded then. True when the new set stands.
// False with the pending error set when the set could not be replaced (the
// journal cannot be written, an old member cannot be moved aside, a name
// the set moves a member to is taken by a file of its own): the old set is
// then whole, as it was.
bool commit_file_set(std::initializer_list<OutputFile *> outputs);

// Puts back the set whose first member is `first_member` (the file a
// reader opens: o.shp) when a replacement that ended half-way left it so.
// Quiet: it sets no pending error, and a set it cannot put back (a folder
// this process may not change) is left for a later call.
void settle_file_set(const std::string &first_member);

// The journal of the set whose first member is `first_member`, as written
// (step 1) and once the new set stands (step 4); and the name an old member
// is moved aside to.
std::string file_set_journal(const std::string &first_member);
std::string file_set_done_journal(const std::string &first_member);
std::string file_set_aside_name(const std::string &member);

}  // namespace engine
