// The reasons of the engine's write in the interface language: each form
// the write gives, with the names and the system's words in it kept; a
// reason of another form stays as it is.
#include "core/write_reasons.h"

#include "core/language.h"
#include "core/whole_file.h"

#include "file_safety/hold_claim.h"
#include "file_safety/resolved_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace VELDRA_TEST_FILE {

namespace {

// The interface language goes back to English when a test ends.
class WriteReasons : public ::testing::Test {
protected:
    void TearDown() override { SetLanguageOffset(QStringLiteral("English")); }
};

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// The forms as the write words them, and what the French and Spanish
// interfaces show.
TEST_F(WriteReasons, EachFormInEachLanguage) {
    const struct {
        const char *english;
        const char *french;
        const char *spanish;
    } cases[] = {
        {"it was replaced by another file meanwhile",
         "il a été remplacé entre-temps par un autre fichier",
         "otro archivo lo reemplazó mientras tanto"},
        {"its old content cannot be copied aside: No space left on device",
         "son ancien contenu ne peut pas être mis de côté : No space left on device",
         "su contenido anterior no se puede apartar: No space left on device"},
        {"another file took its name while it was opened",
         "un autre fichier a pris son nom pendant son ouverture",
         "otro archivo tomó su nombre mientras se abría"},
        // A reason inside a reason is worded too; the system's stays.
        {"its name no longer leads to it, and its old content was put back",
         "son nom ne mène plus à lui, et son ancien contenu a été remis en place",
         "su nombre ya no lleva a él, y su contenido anterior se restableció"},
        {"Input/output error, and its old content was put back",
         "Input/output error, et son ancien contenu a été remis en place",
         "Input/output error, y su contenido anterior se restableció"},
        {"Input/output error, and its old content, which could not be put back (No space left on device), is kept "
         "whole in \"/d/.veldra-before.a\", which its owner tom can read and copy back over it",
         "Input/output error, et son ancien contenu, qui n'a pas pu être remis en place (No space left on device), "
         "est conservé en entier dans \"/d/.veldra-before.a\", que son propriétaire tom peut lire et recopier "
         "par-dessus",
         "Input/output error, y su contenido anterior, que no se pudo restablecer (No space left on device), se "
         "conserva entero en \"/d/.veldra-before.a\", que su propietario tom puede leer y volver a copiar encima"},
        {"its name no longer leads to it, and its old content, which could not be put back (Input/output error), is "
         "kept whole in \"/d/x\", which you can copy back over it (its owner tom cannot read it)",
         "son nom ne mène plus à lui, et son ancien contenu, qui n'a pas pu être remis en place (Input/output "
         "error), est conservé en entier dans \"/d/x\", que vous pouvez recopier par-dessus (son propriétaire tom "
         "ne peut pas le lire)",
         "su nombre ya no lleva a él, y su contenido anterior, que no se pudo restablecer (Input/output error), se "
         "conserva entero en \"/d/x\", que usted puede volver a copiar encima (su propietario tom no puede leerlo)"},
        {"it stays its owner's only when changed in place, and its name no longer leads to it",
         "il ne reste à son propriétaire que s'il est modifié sur place, et son nom ne mène plus à lui",
         "solo sigue siendo de su propietario si se modifica en su sitio, y su nombre ya no lleva a él"},
        {"it cannot be read again: Permission denied",
         "il ne peut pas être relu : Permission denied",
         "no se puede volver a leer: Permission denied"},
        {"its extended attributes cannot be read: Permission denied",
         "ses attributs étendus ne peuvent pas être lus : Permission denied",
         "sus atributos extendidos no se pueden leer: Permission denied"},
        // A name that holds a place's mark is a name: nothing is put in
        // its place.
        {"the temporary file beside it cannot be made in the folder /d/%2%1: Read-only file system",
         "le fichier temporaire ne peut pas être créé à côté de lui dans le dossier /d/%2%1 : Read-only file system",
         "no se puede crear el archivo temporal a su lado en la carpeta /d/%2%1: Read-only file system"},
        // The system's words, and a form the table does not know, stay.
        {"Permission denied", "Permission denied", "Permission denied"},
        {"it is read-only, they say", "it is read-only, they say", "it is read-only, they say"},
    };
    for (const auto &c : cases) {
        SetLanguageOffset(QStringLiteral("English"));
        EXPECT_EQ(WriteReasonText(c.english), text(c.english));
        SetLanguageOffset(QStringLiteral("French"));
        EXPECT_EQ(WriteReasonText(c.english), text(c.french));
        SetLanguageOffset(QStringLiteral("Spanish"));
        EXPECT_EQ(WriteReasonText(c.english), text(c.spanish));
    }
}

// A name in a reason is shown as a name: a control character in it as its
// escape, whatever the language.
TEST_F(WriteReasons, NamesInThemAreShownAsNames) {
    SetLanguageOffset(QStringLiteral("French"));
    EXPECT_EQ(WriteReasonText("the temporary file beside it cannot be made in the folder /d/a\x1b]0;b: Permission "
                              "denied"),
              text("le fichier temporaire ne peut pas être créé à côté de lui dans le dossier /d/a\\x1B]0;b : "
                   "Permission denied"));
}

// The reasons as the write gives them, where a test can make it give
// them: a name that ends in a slash with no folder there, a folder that
// takes no new file, a link of another user's in a sticky folder.
TEST_F(WriteReasons, AsTheWriteGivesThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString slash = dir.filePath(QStringLiteral("n.prj/"));
    const std::string link = engine::refusal_reason(ELOOP, "/t/l", "/t/l", 0);
    const std::string onTheWay = engine::refusal_reason(ELOOP, "/t/l", "/t/l/x", 0);
    const struct {
        const char *language;
        const char *slash;
        const char *proc;
        const char *link;
        const char *onTheWay;
    } cases[] = {
        {"English",
         "its name ends in a slash, as a folder's does, and there is no such folder",
         "the temporary file beside it cannot be made in the folder /proc: ",
         "it is a symbolic link of another user (root) in a sticky folder that others may write: not followed",
         "\"/t/l\" is a symbolic link of another user (root) in a sticky folder that others may write: not followed"},
        {"French",
         "son nom se termine par une barre oblique, comme celui d'un dossier, et ce dossier n'existe pas",
         "le fichier temporaire ne peut pas être créé à côté de lui dans le dossier /proc : ",
         "c'est un lien symbolique d'un autre utilisateur (root) dans un dossier à bit collant où d'autres peuvent "
         "écrire : non suivi",
         "\"/t/l\" est un lien symbolique d'un autre utilisateur (root) dans un dossier à bit collant où d'autres "
         "peuvent écrire : non suivi"},
        {"Spanish",
         "su nombre termina en una barra, como el de una carpeta, y esa carpeta no existe",
         "no se puede crear el archivo temporal a su lado en la carpeta /proc: ",
         "es un enlace simbólico de otro usuario (root) en una carpeta con bit adhesivo en la que otros pueden "
         "escribir: no se sigue",
         "\"/t/l\" es un enlace simbólico de otro usuario (root) en una carpeta con bit adhesivo en la que otros "
         "pueden escribir: no se sigue"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        SetLanguageOffset(QString::fromLatin1(c.language));
        QString error;
        EXPECT_FALSE(SaveFileWhole(slash, "x", &error));
        EXPECT_EQ(error, text(c.slash));
        // No file can be made in /proc, whoever saves.
        EXPECT_FALSE(SaveFileWhole(QStringLiteral("/proc/veldra-no-file"), "x", &error));
        EXPECT_TRUE(error.startsWith(text(c.proc))) << qPrintable(error);
        EXPECT_EQ(WriteReasonText(link), text(c.link));
        EXPECT_EQ(WriteReasonText(onTheWay), text(c.onTheWay));
    }
    EXPECT_FALSE(QFile::exists(slash));
}

// Why a file cannot be held, as the hold words what lies where its claim
// goes, in each language: the kind of thing and the way on worded too, the
// names kept.
TEST_F(WriteReasons, AClaimInTheWayInEachLanguage) {
    using engine::ClaimObstacle;
    const std::string folder = engine::claim_obstacle_reason("/d/.h.img.veldra-hold", ClaimObstacle::kFolder, 0);
    const std::string closed =
        engine::claim_obstacle_reason("/d/.h.img.veldra-hold", ClaimObstacle::kClosed, 0, /*ask_owner=*/true);
    const struct {
        const char *language;
        const char *folder;
        const char *closed;
    } cases[] = {
        {"English",
         "\".h.img.veldra-hold\" beside it is a folder (root's), not this program's claim: remove or rename it",
         "\".h.img.veldra-hold\" beside it (root's) is a claim this user may not open, and no command holds it: ask "
         "root to remove it"},
        {"French",
         "\".h.img.veldra-hold\" à côté de lui est un dossier (de root), pas une réservation de ce programme : "
         "supprimez-le ou renommez-le",
         "\".h.img.veldra-hold\" à côté de lui (de root) est une réservation que cet utilisateur ne peut pas "
         "ouvrir, et aucune commande ne la tient : demandez à root de le supprimer"},
        {"Spanish",
         "\".h.img.veldra-hold\" a su lado es una carpeta (de root), no una reserva de este programa: elimínelo o "
         "cámbiele el nombre",
         "\".h.img.veldra-hold\" a su lado (de root) es una reserva que este usuario no puede abrir, y ningún "
         "comando la tiene: pida a root que lo elimine"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        SetLanguageOffset(QString::fromLatin1(c.language));
        EXPECT_EQ(WriteReasonText(folder), text(c.folder));
        EXPECT_EQ(WriteReasonText(closed), text(c.closed));
    }
}

}  // namespace VELDRA_TEST_FILE
