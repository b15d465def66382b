/*
 * Tests the image information box, which is built from two callbacks: one gives the active
 * window's number and the other maps that number to its child window or null. With no window,
 * every field shows a dash. With an image window, the box shows the image's file name and its four
 * bounds as texts. A bound the engine cannot give stays a dash, and the engine failure behind it
 * is reported once. The box's texts are fixed in the language that is active when it is built.
 */
#include "display/form_image_info.h"

#include "display/form_sub.h"
#include "display_fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>

namespace VELDRA_TEST_FILE {

namespace {

class ImageInfo : public DisplayFixture {
protected:
    // Its list collects the messages shown during a test; each test expects it empty or holding
    // exactly the failure it provokes.
    ShownMessages shown_;
};

}  // namespace

TEST_F(ImageInfo, ShowsDashesWithoutAWindow) {
    // Number -1 with a null lookup stands for no active window, so no field has anything to show
    // and nothing is reported.
    FormImageInfo box([] { return qint16(-1); }, [](qint16) { return static_cast<FormSub *>(nullptr); });
    EXPECT_EQ(box.windowTitle(), GetText(8960));
    EXPECT_EQ(box.lblFilename1->toPlainText(), QStringLiteral("-"));
    for (QLabel *label : box.lblSize) EXPECT_EQ(label->text(), QStringLiteral("-"));
    EXPECT_TRUE(shown_.list.isEmpty());
}

TEST_F(ImageInfo, ShowsTheFileAndBoundsOfTheActiveWindow) {
    Preferences.ShowLegends = QStringLiteral("N");
    ImgX1 = ImgY1 = ImgX2 = ImgY2 = QStringLiteral("0");
    RecordingHost host;
    QMdiArea area;
    area.resize(400, 300);
    area.show();
    auto *form = new FormSub(&host);
    area.addSubWindow(form);
    // Window number 1 is the number the box callbacks below look up.
    form->ChangeWindowID(1);
    form->SetClientSize(QSize(120, 90));
    form->show();
    CurrentFunction = QStringLiteral("File Open Image");
    CurrentParameters = image_ + QStringLiteral(",,") + table_;
    // The parameters are the image, an empty field and the colour table, and they open the image
    // in the window before any box is built.
    form->LabelBox(CommandCallOf(CurrentFunction, CurrentParameters));
    ASSERT_TRUE(shown_.list.isEmpty());

    FormImageInfo box([] { return qint16(1); }, [form](qint16 n) { return n == 1 ? form : nullptr; });
    EXPECT_EQ(box.lblFilename1->toPlainText(), image_);
    const QStringList expected = {" 0", " 0", " 3", " 2"};
    // Each bound is compared as the exact string, leading space included.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(box.lblSize[size_t(i)]->text(), expected[i]);
    delete form;
}

TEST_F(ImageInfo, BoundsTheEngineCannotGiveStayDashes) {
    Preferences.ShowLegends = QStringLiteral("N");
    ImgX1 = ImgY1 = ImgX2 = ImgY2 = QStringLiteral("0");
    RecordingHost host;
    QMdiArea area;
    area.resize(400, 300);
    area.show();
    auto *form = new FormSub(&host);
    area.addSubWindow(form);
    form->ChangeWindowID(1);
    form->SetClientSize(QSize(120, 90));
    form->show();
    // Sets the globals that LabelBox reads alongside the command call, the same as the other tests
    // do inline.
    const auto run = [form](const QString &name, const QString &parameters) {
        CurrentFunction = name;
        CurrentParameters = parameters;
        form->LabelBox(CommandCallOf(name, parameters));
    };
    // A window without an image file: nothing to tell, nothing reported,
    // and no engine failure left for the next command to report.
    run(QStringLiteral("File New Bitmap"), QString());
    ASSERT_TRUE(shown_.list.isEmpty());
    {
        FormImageInfo box([] { return qint16(1); }, [form](qint16 n) { return n == 1 ? form : nullptr; });
        for (QLabel *label : box.lblSize) EXPECT_EQ(label->text(), QStringLiteral("-"));
        EXPECT_TRUE(shown_.list.isEmpty());
    }
    // A following command must not report an engine failure left over from building the box.
    run(QStringLiteral("Edit Copy"), QString());
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);

    // An image file the engine cannot read is named, and its failure shown.
    const QString missing = path(QStringLiteral("missing.img"));
    run(QStringLiteral("File Retrieve Image"), missing + QStringLiteral(",,") + table_);
    // The unreadable file fails when it is retrieved; that message is cleared so the box's own
    // report can be counted alone.
    ASSERT_EQ(shown_.list.size(), 1);
    shown_.list.clear();
    {
        FormImageInfo box([] { return qint16(1); }, [form](qint16 n) { return n == 1 ? form : nullptr; });
        EXPECT_EQ(box.lblFilename1->toPlainText(), missing);
        for (QLabel *label : box.lblSize) EXPECT_EQ(label->text(), QStringLiteral("-"));
        // Building the box reports the failed pixel read once, while the file name is still shown.
        ASSERT_EQ(shown_.list.size(), 1);
        EXPECT_TRUE(shown_.list[0].text.contains(QStringLiteral("mvd5.GetImageLinePixel")));
    }
    run(QStringLiteral("Edit Copy"), QString());
    // The count stays at one, so the next command does not report the box's failure again.
    EXPECT_EQ(shown_.list.size(), 1);
    delete form;
}

TEST_F(ImageInfo, InFrenchAndSpanishTheBoxSpeaksTheirLanguage) {
    Preferences.ShowLegends = QStringLiteral("N");
    ImgX1 = ImgY1 = ImgX2 = ImgY2 = QStringLiteral("0");
    RecordingHost host;
    QMdiArea area;
    area.resize(400, 300);
    area.show();
    auto *form = new FormSub(&host);
    area.addSubWindow(form);
    form->ChangeWindowID(1);
    form->SetClientSize(QSize(120, 90));
    form->show();
    CurrentFunction = QStringLiteral("File Open Image");
    CurrentParameters = image_ + QStringLiteral(",,") + table_;
    form->LabelBox(CommandCallOf(CurrentFunction, CurrentParameters));
    ASSERT_TRUE(shown_.list.isEmpty());

    const struct {
        const char *language;
        const char *title;
        const char *filename;
        const char *size;
        std::array<const char *, 4> bounds;
    } cases[] = {
        {"French",
         "Informations sur l'image",
         "Nom du fichier",
         "Taille de l'image",
         {"Pixel X1", "Ligne Y1", "Pixel X2", "Ligne Y2"}},
        {"Spanish",
         "Información de la imagen",
         "Nombre del archivo",
         "Tamaño de la imagen",
         {"Píxel X1", "Línea Y1", "Píxel X2", "Línea Y2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is switched only while the box is built. Going back to English before the
        // text checks shows that the texts are set at construction.
        SetLanguageOffset(QString::fromLatin1(c.language));
        FormImageInfo box([] { return qint16(1); }, [form](qint16 n) { return n == 1 ? form : nullptr; });
        // The check runs before English is restored, so GetText here reads the same language table
        // as the box did.
        EXPECT_EQ(box.cmdOK->text(), GetText(7420));
        SetLanguageOffset(QStringLiteral("English"));
        EXPECT_TRUE(shown_.list.isEmpty());
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("lblFilename"))->text(), QString::fromUtf8(c.filename));
        EXPECT_EQ(box.findChild<QGroupBox *>(QStringLiteral("Frame"))->title(), QString::fromUtf8(c.size));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("lblLegend%1").arg(i))->text(),
                      QString::fromUtf8(c.bounds[std::size_t(i)]));
        // The file name and bounds do not depend on the language.
        EXPECT_EQ(box.lblFilename1->toPlainText(), image_);
        const QStringList expected = {" 0", " 0", " 3", " 2"};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(box.lblSize[size_t(i)]->text(), expected[i]);
    }
    delete form;
}

}  // namespace VELDRA_TEST_FILE
