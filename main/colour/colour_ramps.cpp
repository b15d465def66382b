/*
 * Builds the n + 1 colours of each Colors-menu ramp and writes them into the grid. RampColours
 * checks n and hands it to one generator per scheme. Each generator walks k = 0..n with a Running
 * colour in float, clamps it after each step and floors it into a SchemeColour. ColourSelectedRows
 * makes the whole list before touching the grid, then writes the texts row by row. Each
 * GridSetText makes its row current, so SetColor paints that row's swatch.
 */
#include "colour/colour_ramps.h"

#include "core/numbers.h"

#include <cmath>

namespace colour {

namespace {

// A colour whose running values are kept in single precision.
struct Running {
    float red = 0, green = 0, blue = 0;
    // Clamping after every step means each following step starts from a value inside 0..255 rather
    // than from an overshoot.
    void clamp() {
        red = ClampColourComponent(red);
        green = ClampColourComponent(green);
        blue = ClampColourComponent(blue);
    }
    SchemeColour floored() const { return {int(std::floor(red)), int(std::floor(green)), int(std::floor(blue))}; }
};

// Rounds half to even: cint(2.5) and cint(1.5) are both 2.
int cint(double value) { return int(roundHalfEven(value)); }

std::vector<SchemeColour> greys(int n, bool rising) {
    std::vector<SchemeColour> colours;
    const double step = 256.0 / n;
    for (int k = 0; k <= n; ++k) {
        double v = std::floor(step * k);
        if (!rising) v = 256 - v;
        // With n = 4 the step is 64, giving 0, 63, 127, 191, 255 rising and 255, 191, 127, 63, 0
        // falling; the subtraction turns 256 into 255 and leaves 0 at 0.
        if (v > 0) v -= 1;
        colours.push_back({int(v), int(v), int(v)});
    }
    return colours;
}

std::vector<SchemeColour> redToGreen(int n) {
    std::vector<SchemeColour> colours;
    const float s = float(256.0 / n);
    Running c{127, 0, 0};
    bool rising = true;
    for (int k = 0; k <= n; ++k) {
        // Each colour is pushed before the step. With n = 2 and s = 128, the rows read (127,0,0),
        // then (255,255,0) after clamping, then (0,127,0) once the direction has turned.
        colours.push_back(c.floored());
        if (rising) {
            c.red = c.red + s;
            c.green = c.green + 2 * s;
            // The turn is tested before clamping, so it happens on the step that takes red to 255
            // or beyond.
            if (c.red >= 255) rising = false;
        } else {
            c.red = c.red - 2 * s;
            c.green = c.green - s;
        }
        c.clamp();
    }
    return colours;
}

// Red to Blue, and Red and Blue when `turnTo127`.
std::vector<SchemeColour> redToBlue(int n, bool turnTo127) {
    // n / 2 rounds half to even: n = 1 gives 0 and throws, while n = 3 and n = 5 both give 2.
    const int h = cint(n / 2.0);
    if (h == 0) throw EditorError("Division by zero");
    // With n = 2 (h = 1) Red to Blue gives (150,0,0), (255,200,255), (0,0,150); Red and Blue gives
    // (127,200,255) in the middle.
    const double a = 105.0 / h, b = 200.0 / h;
    const float c = float(255.0 / h);
    std::vector<SchemeColour> colours;
    Running v{150, 0, 0};
    bool rising = true;
    for (int k = 0; k <= n; ++k) {
        colours.push_back(v.floored());
        if (rising) {
            v.red = float(v.red + a);
            v.green = float(v.green + b);
            v.blue = v.blue + c;
            if (v.red >= 255) {
                rising = false;
                // Red is lowered to 127 after the turn, so the next pushed colour has red 127
                // instead of 255 and falls from there.
                if (turnTo127) v.red = 127;
            }
        } else {
            v.red = v.red - c;
            v.green = float(v.green - b);
            v.blue = float(v.blue - a);
        }
        v.clamp();
    }
    return colours;
}

std::vector<SchemeColour> brightRedAndBlue(int n) {
    std::vector<SchemeColour> colours;
    const double step = 255.0 / n;
    Running v;
    for (int k = 0; k <= n; ++k) {
        // The ends are fixed to pure red and pure blue, and the colour is pushed after the step; n
        // = 2 gives (255,0,0), (127,0,127), (0,0,255).
        if (k == 0) {
            v = {255, 0, 0};
        } else if (k == n) {
            v = {0, 0, 255};
        } else {
            v.red = float(v.red - step);
            v.green = 0;
            v.blue = float(v.blue + step);
        }
        v.clamp();
        colours.push_back(v.floored());
    }
    return colours;
}

std::vector<SchemeColour> blueToGreenToRed(int n) {
    const float q = float(n / 4.0);
    const float t = 255.0f / q;
    // The phase bounds round half to even. With n = 4 they are 1, 2 and 3, so p = 2 already falls
    // in the second phase, and the rows read blue, green, yellow, red, red.
    const int t1 = cint(n / 4.0), t2 = cint(n / 2.0), t3 = cint(3.0 * n / 4.0);
    std::vector<SchemeColour> colours;
    Running v{0, 0, 255};
    for (int k = 0; k <= n; ++k) {
        const int p = k + 1;
        if (p == 1) {
            v = {0, 0, 255};
        } else if (p <= t1) {
            v.red = 0;
            v.green = v.green + t;
            v.blue = 255;
        } else if (p <= t2) {
            v.red = 0;
            v.green = 255;
            v.blue = v.blue - t;
        } else if (p <= t3) {
            v.red = v.red + t;
            v.green = 255;
            v.blue = 0;
        } else {
            v.green = v.green - t;
            v.blue = 0;
        }
        v.clamp();
        colours.push_back(v.floored());
    }
    return colours;
}

}  // namespace

std::vector<SchemeColour> RampColours(ColourScheme scheme, int n) {
    if (n < 1) throw EditorError("Invalid procedure call or argument");
    switch (scheme) {
        case ColourScheme::BlackToWhite:
            return greys(n, true);
        case ColourScheme::WhiteToBlack:
            return greys(n, false);
        case ColourScheme::RedToGreen:
            return redToGreen(n);
        case ColourScheme::RedToBlue:
            return redToBlue(n, false);
        case ColourScheme::RedAndBlue:
            return redToBlue(n, true);
        case ColourScheme::BrightRedAndBlue:
            return brightRedAndBlue(n);
        case ColourScheme::BlueToGreenToRed:
            return blueToGreenToRed(n);
        case ColourScheme::MixedPalette:
            // Mixed Palette leaves the switch and takes MixedPaletteColour for offsets 0..n.
            break;
    }
    std::vector<SchemeColour> colours;
    for (int k = 0; k <= n; ++k) colours.push_back(MixedPaletteColour(k));
    return colours;
}

RampResult ColourSelectedRows(ColourGrid &grid, ColourScheme scheme) {
    const int first = grid.selStartRow();
    // n counts steps, not rows: rows 3..5 give n = 2 and three colours, while a single selected
    // row gives 0 and changes nothing.
    const int n = grid.selEndRow() - first;
    if (n < 1) return RampResult::TooFewRows;
    // The colours are made before any write, so a throw from RampColours leaves every row as it
    // was.
    const std::vector<SchemeColour> colours = RampColours(scheme, n);
    for (int k = 0; k <= n; ++k) {
        const SchemeColour &c = colours[std::size_t(k)];
        const QString red = QString::number(c.red), green = QString::number(c.green), blue = QString::number(c.blue);
        // Each GridSetText makes that cell current, so SetColor below paints the swatch of row
        // first + k.
        grid.GridSetText(first + k, kColumnRed, red);
        grid.GridSetText(first + k, kColumnGreen, green);
        grid.GridSetText(first + k, kColumnBlue, blue);
        grid.SetColor(red, green, blue);
    }
    return RampResult::Coloured;
}

void ClearColours(ColourGrid &grid) {
    const QString zero = QStringLiteral("0");
    // Starting at row 1 keeps the header's texts.
    for (int row = 1; row < grid.rows(); ++row) {
        grid.GridSetText(row, kColumnRed, zero);
        grid.GridSetText(row, kColumnGreen, zero);
        grid.GridSetText(row, kColumnBlue, zero);
        grid.SetColor(zero, zero, zero);
    }
}

}  // namespace colour
