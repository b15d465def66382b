// The style pickers: FormEGA (colour 0 to 15), FormLine (line style 0 to 9),
// FormFill (fill style 0 to 7) and FormPoint (point symbol 0 to 7). Each
// shows its samples in a grid with their numbers beneath, starts from its
// shared value (ColorChoice, LineChoice, FillChoice, PointChoice) limited to
// its range, and on OK or a double-click writes the chosen number back;
// Cancel leaves the value as it was (the colour picker also sets
// EGACancelled).
#pragma once

#include <QColor>
#include <QDialog>
#include <vector>

class QLabel;

namespace veldra::commands {

enum class PickerKind { Colour, Line, Fill, Point };

// The 16 colours of the colour picker and of the drawing commands.
QColor paletteColour(int code);

// The picker's entry value limited to its range.
int clampPickerChoice(PickerKind kind, int value);

class StylePicker : public QDialog {
public:
    StylePicker(PickerKind kind, QWidget *parent = nullptr);

    int current() const { return current_; }
    // Makes sample i current and moves the selection frame behind it.
    void select(int sample);
    // Sample i, its number label and the selection frame.
    QWidget *sample(int i) const { return samples_.at(std::size_t(i)); }
    QLabel *numberLabel(int i) const { return labels_.at(std::size_t(i)); }
    QWidget *selector() const { return selector_; }

    void pressOk();
    void done(int result) override;

private:
    PickerKind kind_;
    int current_ = 0;
    std::vector<QWidget *> samples_;
    std::vector<QLabel *> labels_;
    QWidget *selector_ = nullptr;
};

// Shows the picker of `kind` modally over the active window.
void showStylePicker(PickerKind kind);

}  // namespace veldra::commands
