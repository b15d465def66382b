/*
 * A modal picker for a colour, line style, fill style or point symbol. The Layout of each kind
 * sets the sample geometry and the range of the choice. The constructor builds a sample box and a
 * number label per choice, places a dark blue selector widget behind the selected sample, and
 * starts on the stored global choice clamped to range. A click on a sample or its number selects
 * it; OK, or a double-click, writes the selection back to the matching global. Cancelling the
 * colour picker sets EGACancelled instead. Form settings are loaded on construction and saved
 * whenever the dialog ends.
 */
#include "style_pickers.h"

#include "picker_choices.h"

#include "core/draw_styles.h"
#include "core/language.h"
#include "core/point_symbols.h"
#include "dialogs/form_placement.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <array>
#include <cmath>

namespace veldra::commands {

namespace {

constexpr qint16 kTextOk = 7420;      // "&OK"
constexpr qint16 kTextCancel = 7421;  // "&Cancel"
constexpr qint16 kTextNoFill = 7460;  // "NO FILL"

// The standard 16-colour palette.
constexpr std::array<QRgb, 16> kPalette = {qRgb(0, 0, 0),
                                           qRgb(0, 0, 128),
                                           qRgb(0, 128, 0),
                                           qRgb(0, 128, 128),
                                           qRgb(128, 0, 0),
                                           qRgb(128, 0, 128),
                                           qRgb(128, 128, 0),
                                           qRgb(192, 192, 192),
                                           qRgb(128, 128, 128),
                                           qRgb(0, 0, 255),
                                           qRgb(0, 255, 0),
                                           qRgb(0, 255, 255),
                                           qRgb(255, 0, 0),
                                           qRgb(255, 0, 255),
                                           qRgb(255, 255, 0),
                                           qRgb(255, 255, 255)};

// Layout of a picker in pixels (15 twips to the pixel).
struct Layout {
    const char *form;
    qint16 title;
    int count, columns;
    int width, height;        // of one sample
    std::vector<int> lefts;   // of the columns
    std::array<int, 2> tops;  // of the two rows
    int frame;                // the selection frame's offset
    int low, high;            // the range of the choice
};

// Choice i sits in column i % columns and row i / columns, and only two rows exist, so count must
// not exceed twice columns. Colour, for example, has 16 choices in 8 columns. Any kind not listed
// falls through to the point layout.
const Layout &layoutOf(PickerKind kind) {
    static const Layout colour{"FormEGA", 7401, 16, 8, 21, 21, {8, 32, 56, 80, 104, 128, 152, 176}, {12, 52}, 2, 0, 15};
    static const Layout line{"FormLine", 7405, 10, 5, 41, 29, {8, 52, 96, 140, 184}, {12, 60}, 4, 0, 9};
    static const Layout fill{"FormFill", 7402, 8, 4, 33, 33, {8, 44, 80, 116}, {12, 60}, 4, 0, 7};
    static const Layout point{"FormPoint", 7410, 8, 4, 29, 29, {8, 40, 72, 108}, {12, 60}, 4, 0, 7};
    switch (kind) {
        case PickerKind::Colour:
            return colour;
        case PickerKind::Line:
            return line;
        case PickerKind::Fill:
            return fill;
        case PickerKind::Point:
            break;
    }
    return point;
}

void paintSample(QPainter &p, PickerKind kind, int i, const QRect &box) {
    switch (kind) {
        case PickerKind::Colour:
            // paletteColour clamps, so every index gets a colour.
            p.fillRect(box, paletteColour(i));
            p.setPen(Qt::black);
            p.drawRect(box.adjusted(0, 0, -1, -1));
            return;
        case PickerKind::Line: {
            p.fillRect(box, Qt::white);
            // Styles 5 to 9: solid, 2 to 6 pixels wide.
            const LineStyleSettings style = LineStyleRule(qint16(i));
            QPen pen(Qt::black);
            pen.setStyle(DashStyleOf(style.drawStyle));
            pen.setWidth(style.drawWidth);
            p.setPen(pen);
            p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
            return;
        }
        case PickerKind::Fill: {
            p.fillRect(box, Qt::white);
            // Samples are drawn with a red brush; style 1 also carries the "NO FILL" text.
            p.setBrush(FillBrush(qint16(i), Qt::red));
            p.setPen(Qt::black);
            p.drawRect(box.adjusted(0, 0, -1, -1));
            if (i == 1) {
                QFont font = p.font();
                font.setPixelSize(7);
                p.setFont(font);
                p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, GetText(kTextNoFill));
            }
            return;
        }
        case PickerKind::Point: {
            p.fillRect(box, Qt::white);
            // The symbol is centred at half the width on both axes, which relies on square
            // samples, and is sized to 90% of the width: 29 pixels gives centre 14 and size 26.
            const int inner = box.width();
            DrawPointSymbol(
                p, float(inner / 2), float(inner / 2), Qt::black, qint16(i), qint16(std::lround(0.9 * inner)));
            return;
        }
    }
}

// A sample or its number: a click selects, a double-click selects and acts as OK.
template <class Base>
class Pickable : public Base {
public:
    // The picker is the Qt parent and so owns each sample and label.
    Pickable(StylePicker *picker, int index) : Base(picker), picker_(picker), index_(index) {}

protected:
    void mousePressEvent(QMouseEvent *) override { picker_->select(index_); }
    void mouseDoubleClickEvent(QMouseEvent *) override {
        picker_->select(index_);
        picker_->pressOk();
    }
    StylePicker *picker_;
    int index_;
};

class SampleBox : public Pickable<QWidget> {
public:
    SampleBox(StylePicker *picker, PickerKind kind, int index) : Pickable(picker, index), kind_(kind) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintSample(p, kind_, index_, rect());
    }

private:
    PickerKind kind_;
};

using NumberLabel = Pickable<QLabel>;

}  // namespace

// Codes outside 0 to 15 clamp to the ends: -3 gives black and 20 gives white.
QColor paletteColour(int code) { return QColor(kPalette.at(std::size_t(std::clamp(code, 0, 15)))); }

// The range comes from the kind's layout; a line style of 12 becomes 9.
int clampPickerChoice(PickerKind kind, int value) {
    const Layout &layout = layoutOf(kind);
    return std::clamp(value, layout.low, layout.high);
}

StylePicker::StylePicker(PickerKind kind, QWidget *parent) : QDialog(parent), kind_(kind) {
    const Layout &layout = layoutOf(kind);
    setObjectName(QString::fromLatin1(layout.form));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(GetText(layout.title));
    // The selector is one frame wider than a sample on every side; select() moves it and lowers it
    // behind the samples, so only its border shows.
    selector_ = new QWidget(this);
    selector_->setAutoFillBackground(true);
    QPalette frame = selector_->palette();
    frame.setColor(QPalette::Window, Qt::darkBlue);
    selector_->setPalette(frame);
    selector_->resize(layout.width + 2 * layout.frame, layout.height + 2 * layout.frame);
    for (int i = 0; i < layout.count; ++i) {
        // For example, colour choice 11 goes to column 3 (left 80) and row 1 (top 52).
        const int left = layout.lefts.at(std::size_t(i % layout.columns));
        const int top = layout.tops.at(std::size_t(i / layout.columns));
        auto *sample = new SampleBox(this, kind, i);
        sample->setGeometry(left, top, layout.width, layout.height);
        auto *label = new NumberLabel(this, i);
        label->setText(QString::number(i));
        label->setAlignment(Qt::AlignHCenter);
        // The number goes below the selection frame, but never so low that the
        // next row's samples would cover it.
        constexpr int kLabelHeight = 13;
        int labelTop = top + layout.height + layout.frame + 1;
        // In the fill layout, 12+33+4+1 = 50 would overlap row 2 at 60, so the label moves up to
        // 60-13 = 47. Colour gets 36 and line gets 46, both unchanged by the limit.
        if (i / layout.columns == 0) labelTop = std::min(labelTop, layout.tops[1] - kLabelHeight);
        label->setGeometry(left, labelTop, layout.width, kLabelHeight);
        samples_.push_back(sample);
        labels_.push_back(label);
    }
    // The buttons sit 8 pixels right of the last column. For colour, right is 176+21+8 = 205 and
    // bottom is 52+21+24 = 97, giving a fixed size of 285 by 97.
    const int right = layout.lefts.back() + layout.width + 8;
    const int bottom = layout.tops[1] + layout.height + 24;
    auto *ok = new QPushButton(GetText(kTextOk), this);
    auto *cancel = new QPushButton(GetText(kTextCancel), this);
    ok->setGeometry(right, 12, 72, 26);
    cancel->setGeometry(right, 44, 72, 26);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { pressOk(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // The height is at least 80, so both buttons, the lower ending at 70, always fit.
    setFixedSize(right + 80, std::max(bottom, 80));

    LoadFormSettings(*this);
    int entry = 0;
    switch (kind) {
        case PickerKind::Colour:
            entry = ColorChoice;
            // Reset on each opening, so the flag reflects only this run of the colour picker.
            EGACancelled = false;
            break;
        case PickerKind::Line:
            entry = LineChoice;
            break;
        case PickerKind::Fill:
            entry = FillChoice;
            break;
        case PickerKind::Point:
            entry = PointChoice;
            break;
    }
    select(clampPickerChoice(kind, entry));
}

void StylePicker::select(int i) {
    // An index outside the samples is ignored and the current selection stays.
    if (i < 0 || i >= int(samples_.size())) return;
    current_ = i;
    const int offset = layoutOf(kind_).frame;
    // The selector is shifted up and left by the frame offset so it surrounds the sample.
    selector_->move(samples_[std::size_t(i)]->pos() - QPoint(offset, offset));
    selector_->lower();
}

void StylePicker::pressOk() {
    switch (kind_) {
        case PickerKind::Colour:
            // The globals change only here, so a cancelled picker leaves them as they were.
            ColorChoice = uint8_t(current_);
            break;
        case PickerKind::Line:
            LineChoice = int16_t(current_);
            break;
        case PickerKind::Fill:
            FillChoice = int16_t(current_);
            break;
        case PickerKind::Point:
            PointChoice = int16_t(current_);
            break;
    }
    accept();
}

void StylePicker::done(int result) {
    // Covers every rejection, whether from the Cancel button or the Escape key. Settings are saved
    // on both OK and cancel.
    if (result == QDialog::Rejected && kind_ == PickerKind::Colour) EGACancelled = true;
    SaveFormSettings(*this);
    QDialog::done(result);
}

void showStylePicker(PickerKind kind) {
    // Runs modally over the active window. The result is not returned; callers read the choice
    // globals and EGACancelled.
    StylePicker picker(kind, QApplication::activeWindow());
    picker.exec();
}

}  // namespace veldra::commands
