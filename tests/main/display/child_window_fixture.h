// Fixtures of the child-window tests: windows in an MDI area of their own
// (closed when the test ends) with the executor's channel, and a map of
// five squares with a data table of their values for data maps and legends.
#pragma once

#include "display_fixture.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QPointer>

#include <algorithm>
#include <memory>

class ChildWindow : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        Preferences.ShowLegends = QStringLiteral("N");
        Preferences.SubWinX1 = Preferences.SubWinY1 = Preferences.SubWinX2 = Preferences.SubWinY2 = 0;
        ImgX1 = ImgY1 = ImgX2 = ImgY2 = QStringLiteral("0");
        area_ = std::make_unique<QMdiArea>();
        area_->resize(800, 600);
        area_->show();
    }
    void TearDown() override {
        seams_.reset();
        ProjectOpen = false;
        BatchMode = kBatchIdle;
        for (FormSub *f : forms_)
            if (f != nullptr) delete f;
        area_.reset();
    }

    FormSub *newWindow(const QSize &client = QSize(200, 150)) {
        auto *form = new FormSub(&host_);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        area_->addSubWindow(form);
        form->SetClientSize(client);
        form->ChangeWindowID(qint16(forms_.size() + 1));
        form->show();
        area_->setActiveSubWindow(form);
        QCoreApplication::processEvents();
        forms_.append(form);
        return form;
    }

    static void run(FormSub *form, const QString &name, const QString &parameters = QString()) {
        CurrentFunction = name;
        CurrentParameters = parameters;
        form->LabelBox(CommandCallOf(name, parameters));
    }

    QString openParameters() const { return image_ + QStringLiteral(",,") + table_; }

    FormSub *openImage() {
        FormSub *form = newWindow();
        run(form, QStringLiteral("File Open Image"), openParameters());
        return form;
    }

    // The colour shown at the middle of image pixel (column, row), the
    // image being drawn at `scale` picture pixels per image pixel.
    static QRgb shownAt(FormSub *form, double column, double row, double scale) {
        const QImage shown = form->MapBox()->grab().toImage();
        return shown.pixel(int(column * scale), int(row * scale)) | 0xFF000000;
    }

    static double scaleOf(FormSub *form) {
        return std::min((form->MapBox()->width() - form->legendLayout().LegendWidth) / 4.0,
                        form->MapBox()->height() / 3.0);
    }

    RecordingHost host_;
    ShownMessages shown_;
    std::unique_ptr<QMdiArea> area_;
    QList<QPointer<FormSub>> forms_;
};

class DataMaps : public ChildWindow {
protected:
    void SetUp() override {
        ChildWindow::SetUp();
        // Five unit squares in a row, two units apart: A to D valued 0, 30,
        // 70 and 100, E with an empty cell.
        QByteArray bna;
        for (int k = 0; k < 5; ++k) {
            const QByteArray x0 = QByteArray::number(2 * k), x1 = QByteArray::number(2 * k + 1);
            bna += "\"" + QByteArray(1, char('A' + k)) + "\",\"\",5\r\n" + x0 + ",0\r\n" + x1 + ",0\r\n" + x1 +
                   ",1\r\n" + x0 + ",1\r\n" + x0 + ",0\r\n";
        }
        map_ = writeFile(QStringLiteral("squares.bna"), bna);
        data_ = writeFile(QStringLiteral("values.csv"), "NAME,VAL\r\na,0\r\nB,30\r\nC,70\r\nD,100\r\nE,\r\n");
    }
    // The colour at the middle of square k.
    static QRgb square(FormSub *form, int k) {
        const double scale = std::min(200.0 / 9, 150.0);
        const QImage shown = form->MapBox()->grab().toImage();
        return shown.pixel(int((2 * k + 0.5) * scale), int(0.5 * scale)) | 0xFF000000;
    }
    FormSub *dataMap(const QString &colours, const QSize &client = QSize(200, 150)) {
        FormSub *form = newWindow(client);
        run(form,
            QStringLiteral("File Open Map"),
            map_ + QStringLiteral(",0,0,15,0,") + data_ + u',' + QStringLiteral("VAL,") + colours);
        return form;
    }
    QString map_, data_;
};
