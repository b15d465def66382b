/*
 * Writes the colour bytes of a class table's entries. PopulateColorTable dispatches on the scheme
 * to a routine that steps through classes 1..N; it then gives entry N + 1 a fixed colour. Every
 * write goes through write(), which skips an index outside the table. Components pass through
 * ClampColourComponent before they become bytes, some rounded to the nearest with halves to even
 * (writeNearest) and others rounded down (writeFloor).
 */
#include "display/legend_colours.h"

#include "core/numbers.h"

#include <cmath>

namespace {

quint8 byteOf(double value) { return quint8(ClampColourComponent(value)); }

struct Rgb {
    double red = 0, green = 0, blue = 0;
};

void write(engine::ClassTable &table, int i, quint8 red, quint8 green, quint8 blue) {
    // A class beyond the table's size is left uncoloured rather than written.
    if (i < 1 || i > int(table.entries.size())) return;
    engine::ColorTableEntry &e = table.entries[std::size_t(i - 1)];
    e.Red = red;
    e.Green = green;
    e.Blue = blue;
}

void writeNearest(engine::ClassTable &table, int i, const Rgb &c) {
    write(table, i, byteOf(roundHalfEven(c.red)), byteOf(roundHalfEven(c.green)), byteOf(roundHalfEven(c.blue)));
}

void writeFloor(engine::ClassTable &table, int i, const Rgb &c) {
    write(table, i, byteOf(std::floor(c.red)), byteOf(std::floor(c.green)), byteOf(std::floor(c.blue)));
}

void blackToWhite(engine::ClassTable &table, int N) {
    for (int i = 1; i <= N; ++i) {
        // For example, N 4 gives a step of 63 and the greys 63, 126, 189, 252, each lowered by 1
        // to 62, 125, 188, 251.
        double g = std::floor((256.0 / N - 1) * i);
        if (g > 0) g -= 1;
        write(table, i, byteOf(g), byteOf(g), byteOf(g));
    }
}

void whiteToBlack(engine::ClassTable &table, int N) {
    for (int i = 1; i <= N; ++i) {
        // For example, N 4 gives 256, 192, 128, 64, each lowered by 1 to 255, 191, 127, 63.
        double g = 256 - std::floor(256.0 / N * (i - 1));
        if (g > 0) g -= 1;
        write(table, i, byteOf(g), byteOf(g), byteOf(g));
    }
}

void redToGreen(engine::ClassTable &table, int N) {
    if (N == 1) {
        write(table, 1, 127, 0, 0);
        return;
    }
    // Each class is written before the step, so class 1 is (127, 0, 0). R rises by s and G by 2s
    // until R reaches 255; after that, R falls by 2s and G by s.
    const float s = 256.0f / float(N - 1);
    float R = 127, G = 0;
    bool rising = true;
    for (int i = 1; i <= N; ++i) {
        writeNearest(table, i, {R, G, 0});
        if (rising) {
            R = R + s;
            G = G + 2 * s;
            if (R >= 255) rising = false;
        } else {
            R = R - 2 * s;
            G = G - s;
        }
        R = ClampColourComponent(R);
        G = ClampColourComponent(G);
    }
}

// Red to Blue, and with `turnTo127` Red and Blue.
void redToBlue(engine::ClassTable &table, int N, bool turnTo127) {
    if (N <= 2) {
        write(table, 1, 150, 0, 0);
        if (N == 2) write(table, 2, 0, 0, 150);
        return;
    }
    // h is half the steps, rounded half to even. For example, N 5 gives h 2, dR 52.5, dG 100 and
    // dB 127.5.
    const double h = roundHalfEven((N - 1) / 2.0);
    const double dR = 105 / h, dG = 200 / h;
    const float dB = float(255 / h);
    double R = 150, G = 0, B = 0;
    bool rising = true;
    for (int i = 1; i <= N; ++i) {
        writeNearest(table, i, {R, G, B});
        bool turned = false;
        if (rising) {
            R = R + dR;
            G = G + dG;
            B = roundHalfEven(B + dB);
            if (R >= 255) {
                rising = false;
                turned = true;
            }
        } else {
            R = R - dB;
            G = G - dG;
            B = roundHalfEven(B - dR);
        }
        // Only Red and Blue drops R to 127 at the turn.
        if (turned && turnTo127) R = 127;
        R = ClampColourComponent(R);
        G = ClampColourComponent(G);
        B = ClampColourComponent(B);
    }
}

void brightRedAndBlue(engine::ClassTable &table, int N) {
    // The first class is pure red and the last pure blue; each class between them loses t of red
    // and gains t of blue. With N 1, only the red first class is written.
    const double t = N > 1 ? 255.0 / (N - 1) : 0;
    double R = 0, G = 0;
    float B = 0;
    for (int i = 1; i <= N; ++i) {
        if (i == 1) {
            R = 255, G = 0, B = 0;
        } else if (i < N) {
            R = R - t;
            G = 0;
            B = float(B + t);
        } else {
            R = 0, G = 0, B = 255;
        }
        R = ClampColourComponent(R);
        G = ClampColourComponent(G);
        B = ClampColourComponent(B);
        writeFloor(table, i, {R, G, B});
    }
}

void blueToGreenToRed(engine::ClassTable &table, int N) {
    // The rounded quarter bounds split the classes into four runs: green rising, blue falling, red
    // rising, green falling. For example, N 8 gives t 127.5, b1 2, b2 4 and b3 6.
    const float q = float(N) / 4.0f;
    const float t = 255.0f / q;
    const double b1 = roundHalfEven(N / 4.0), b2 = roundHalfEven(N / 2.0), b3 = roundHalfEven(3.0 * N / 4.0);
    double R = 0, G = 0, B = 0;
    for (int i = 1; i <= N; ++i) {
        if (i == 1) {
            R = 0, G = 0, B = 255;
        } else if (i <= b1) {
            R = 0, G = G + t, B = 255;
        } else if (i <= b2) {
            R = 0, G = 255, B = B - t;
        } else if (i <= b3) {
            R = R + t, G = 255, B = 0;
        } else {
            G = G - t, B = 0;
        }
        R = ClampColourComponent(R);
        G = ClampColourComponent(G);
        B = ClampColourComponent(B);
        writeFloor(table, i, {R, G, B});
    }
}

void mixedPalette(engine::ClassTable &table, int N) {
    for (int i = 1; i <= N; ++i) {
        // The palette is indexed from 0.
        const SchemeColour c = MixedPaletteColour(i - 1);
        write(table, i, quint8(c.red), quint8(c.green), quint8(c.blue));
    }
}

}  // namespace

void PopulateColorTable(engine::ClassTable &table, int N, ColourScheme scheme) {
    if (N < 1) return;
    switch (scheme) {
        case ColourScheme::BlackToWhite:
            blackToWhite(table, N);
            break;
        case ColourScheme::WhiteToBlack:
            whiteToBlack(table, N);
            break;
        case ColourScheme::RedToGreen:
            redToGreen(table, N);
            break;
        case ColourScheme::RedToBlue:
            redToBlue(table, N, false);
            break;
        case ColourScheme::RedAndBlue:
            redToBlue(table, N, true);
            break;
        case ColourScheme::BrightRedAndBlue:
            brightRedAndBlue(table, N);
            break;
        case ColourScheme::BlueToGreenToRed:
            blueToGreenToRed(table, N);
            break;
        case ColourScheme::MixedPalette:
            mixedPalette(table, N);
            break;
    }
    // The closing entry is red for the grey schemes and white for every other scheme.
    const bool greys = scheme == ColourScheme::BlackToWhite || scheme == ColourScheme::WhiteToBlack;
    if (greys)
        write(table, N + 1, 255, 0, 0);
    else
        write(table, N + 1, 255, 255, 255);
}
