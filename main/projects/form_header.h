// FormHeader: the modal "Image Header" dialog in which the user reads the
// native header of the image ImgName, edits it and writes it back through
// the processing library, or exports it (header_export.h).
//
// The dialog fills itself when it is first shown: from the file, or while a
// batch is debugged from the current batch line (no file is read). The
// parallels are shown only for the conic projections, the six values of
// limits and calibration only for the types that keep them in the file; a
// hidden group's labels are greyed and its boxes keep their texts. Save
// checks the shown boxes, writes the header, records one "Process Header
// Edit" line while a batch is recorded and closes; a failed write keeps the
// dialog open with the edits and records nothing. Exit asks "Save changes?"
// when something changed; Escape at that question keeps the dialog open
// with the edits.
#pragma once

#include "commands/command_call.h"
#include "mvp5.h"

#include <QDialog>
#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FormHeader : public QDialog {
    Q_OBJECT
public:
    // `call`: the command that opened the editor; a batch being recorded
    // takes a saved header as a line of its name.
    explicit FormHeader(CommandCall call, QWidget *parent = nullptr);

    QLineEdit *TitleBox = nullptr;
    QComboBox *ImageTypeCombo = nullptr;
    QComboBox *ProjectionCombo = nullptr;
    QLineEdit *Heightbox = nullptr;
    QLineEdit *WidthBox = nullptr;
    QLineEdit *LatCenterBox = nullptr;
    QLineEdit *LongCenterBox = nullptr;
    QLineEdit *XCenterBox = nullptr;
    QLineEdit *YCenterBox = nullptr;
    QLineEdit *DXBox = nullptr;
    QLineEdit *DYbox = nullptr;
    QLineEdit *ParallelBox = nullptr;
    QLineEdit *OtherParallelBox = nullptr;
    QLineEdit *LowerLimitBox = nullptr;
    QLineEdit *UpperLimitBox = nullptr;
    QLineEdit *MissingValueBox = nullptr;
    QLineEdit *SlopeBox = nullptr;
    QLineEdit *InterceptBox = nullptr;
    QLineEdit *DecimalsBox = nullptr;
    std::array<QLabel *, 19> lblHeader{};
    QPushButton *btnExport = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;

    // The type and projection codes of the loaded header as text (never
    // shown): empty until a header was loaded.
    QString ImageTypeBox;
    QString ProjectionBox;

    // Fills the dialog (the window runs it on its first showing; tests call
    // it at once). Runs once.
    void FormActivate();
    // True when the shown boxes hold numbers and a header was loaded; else
    // message 8242 and the focus in the failing box.
    bool CheckBoxValues();
    // Save, Exit and Export.
    void ButtonOK_Click();
    void ButtonCancel_Click();
    void btnExport_Click();

    // The record as last loaded or written.
    const ImageHeader &WorkingRecord() const { return header_; }
    // True once the dialog has closed.
    bool Closed() const { return closed_; }

    void done(int result) override;
    void reject() override;  // the Escape key: Exit

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    void showParallels(bool shown);
    void showValues(bool shown);
    void typeChosen();
    void projectionChosen();
    bool save();
    void closeDialog();

    CommandCall call_;
    ImageHeader header_{};
    bool activated_ = false;
    bool closed_ = false;
};

// "Process Header Edit" once the image is known: shows FormHeader for its
// call modally over `parent` and returns when it has closed.
void ShowFormHeader(QWidget *parent, const CommandCall &call);
