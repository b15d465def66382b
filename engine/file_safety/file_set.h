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
// a replacement under way in another process: a reader leaves it alone,
// the next replacement waits for it (as a hold waits, hold_wait.h) and
// then settles what it left. A name of the forms above that no journal
// lists is never touched.
//
// Only a journal that this program wrote for this set is acted on, told by
// what another user cannot forge, never by its content: a regular file of
// mode 0600 (so made whatever the umask), of one link, not followed when
// it is a link, owned by the user running or by the owner of the set's
// files (its first member, or that member moved aside), lying where the
// set's first member lands. Its members are named by the set's own file
// names only (the first member's name up to its extension, and the ending
// of a shapefile's file: "o.shp", "o.dbf"), never by a path; each is
// walked once from the set's folder (resolved_name.h) and must land where
// the journal says, and every step on it is made through its folder's
// descriptor with calls that never follow a link; a member that putting
// the set back removes is a regular file of the journal's owner. Anything
// else of a journal's name (a file another user planted or made of the
// user's own files in a folder others may write, one that names files
// elsewhere) is never removed, renamed or followed: a reader that then
// cannot read the set says why in one line, and a replacement is refused
// naming it. Another user who may write the folder can then do nothing
// through a journal that he could not do by hand.
//
//     OutputFile shp, shx, dbf;
//     if (!shp.create("o.shp") || !shx.create("o.shx") || !dbf.create("o.dbf")) return;
//     write(shp.binary(), shx.binary(), dbf.binary());
//     commit_file_set({&shp, &shx, &dbf});   // the old set stays when this fails
//
// A member named through a symbolic link is replaced where the link leads,
// as OutputFile replaces it (link_target.h: the same rule of which links
// are followed), and moved aside beside that file; the link stays. Each
// member is moved and replaced in the folder its output's name was walked
// to (resolved_name.h): a link put in a member's place meanwhile is moved
// aside or replaced, never followed.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "output_file.h"

namespace engine {

// Walks the name a command is given for a set ("o", "o.shp", "out/o") as
// an output's name is walked (resolved_name.h), before the names of its
// members are made of it: a name that names a folder (it ends in a slash,
// or in "." or "..") or that the walk refuses (a link it does not follow,
// a loop) is refused as OutputFile::create refuses an output's name,
// "Unable to open file "xs/": Is a directory.", so that no member is made
// inside a folder ("xs/.shp"). False with the pending error set.
bool check_file_set_name(const std::string &name);

// Puts the outputs in place as one set, the first naming it; the others are
// named beside it as it is, up to their extension (o.shp, o.shx, o.dbf), so
// that a reader of the first finds the set's own names. Each must have been
// created and written. As with OutputFile::commit_all, nothing is
// replaced when an error was set since an output was created or a stop was
// requested; the outputs are discarded then. True when the new set stands.
// False with the pending error set when the set could not be replaced (the
// journal cannot be written, an old member cannot be moved aside, a name
// the set moves a member to or its journal's name is taken by something
// not this set's, a replacement under way elsewhere stays in use past the
// wait's limit): the old set is then whole, as it was. False without one
// when a stop was requested, also while it waited.
bool commit_file_set(std::initializer_list<OutputFile *> outputs);

// Puts back the set whose first member is `first_member` (the file a
// reader opens: o.shp) when a replacement that ended half-way left it so.
// Quiet: it sets no pending error. It answers why it left the set as it
// stands, for a reader that then cannot read it: a journal beside it that
// is not this set's ("".o.shp.veldra-set" beside it is not this set's
// journal: it is owned by another user (mallory)"), one of a replacement
// under way, one that could not be settled (a folder this process may not
// change; it is left for a later call); empty otherwise.
std::string settle_file_set(const std::string &first_member);

// A reader's message with settle_file_set's note after it, when there is
// one: "Unable to open file "o.shp": No such file or directory; <note>."
std::string with_file_set_note(std::string_view message, const std::string &note);
// The same for the pending error, when one is pending.
void add_file_set_note(const std::string &note);

// The journal of the set whose first member is `first_member`, as written
// (step 1), and the name an old member is moved aside to.
std::string file_set_journal(const std::string &first_member);
std::string file_set_aside_name(const std::string &member);

}  // namespace engine
