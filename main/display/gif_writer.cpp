#include "display/gif_writer.h"

#include "core/error_reporter.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "core/whole_file.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr qint16 kTextEmptyPicture = 9144;  // "The picture is empty"
constexpr qint16 kTextTooLarge = 9145;      // "A GIF file holds at most 65535 x 65535 pixels; ..."

constexpr std::array<int, 5> kLevels = {0, 64, 128, 192, 255};
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFreeCode = 258;
constexpr int kTableEntries = 253;  // codes 258 to 510
constexpr int kMaxSide = 65535;

// The nearest level of one colour component; a tie goes to the lower level.
constexpr std::array<quint8, 256> kNearestLevel = [] {
    std::array<quint8, 256> table{};
    for (int v = 0; v < 256; ++v) {
        int best = 0;
        for (int l = 1; l < 5; ++l)
            if (std::abs(v - kLevels[size_t(l)]) < std::abs(v - kLevels[size_t(best)])) best = l;
        table[size_t(v)] = quint8(best);
    }
    return table;
}();

// Packs 9-bit codes, least significant bit first, into data sub-blocks of
// 255 bytes after their count byte, straight into an output sized
// beforehand for the most codes the picture can give.
class CodeWriter {
public:
    explicit CodeWriter(quint8 *at) : at_(at) {}

    void put(unsigned code) {
        bits_ |= quint64(code) << filled_;
        filled_ += 9;
        if (filled_ >= 32) {
            for (int i = 0; i < 4; ++i, bits_ >>= 8) byte(quint8(bits_));
            filled_ -= 32;
        }
    }

    // Writes the last byte, possibly partly filled (its high bits 0), and
    // the count of the last sub-block; the end of the data.
    quint8 *finish() {
        for (; filled_ > 0; filled_ -= 8, bits_ >>= 8) byte(quint8(bits_));
        if (count_) *count_ = quint8(255 - left_);
        return at_;
    }

private:
    void byte(quint8 b) {
        if (left_ == 0) {
            count_ = at_++;
            *count_ = 255;
            left_ = 255;
        }
        *at_++ = b;
        --left_;
    }

    quint8 *at_;
    quint8 *count_ = nullptr;
    int left_ = 0;
    quint64 bits_ = 0;
    int filled_ = 0;
};

// The string table of one clear-to-clear stretch, keyed by (code of the
// string without its last pixel, last pixel). Only the entered keys are
// reset at a clear, so a clear per row costs little.
class CodeTable {
public:
    CodeTable() : codes_(size_t(kFirstFreeCode + kTableEntries) * 256, 0) { entered_.reserve(kTableEntries); }

    // The code of string `prefix` followed by `pixel`, 0 when absent.
    quint16 find(int prefix, quint8 pixel) const { return codes_[size_t(prefix) * 256 + pixel]; }
    bool full() const { return entered_.size() == size_t(kTableEntries); }
    void enter(int prefix, quint8 pixel) {
        const size_t key = size_t(prefix) * 256 + pixel;
        codes_[key] = quint16(kFirstFreeCode + int(entered_.size()));
        entered_.push_back(quint32(key));
    }
    void clear() {
        for (quint32 key : entered_) codes_[key] = 0;
        entered_.clear();
    }

private:
    std::vector<quint16> codes_;
    std::vector<quint32> entered_;
};

void putLe16(QByteArray &out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

}  // namespace

const std::array<QRgb, 256> &GifFixedPalette() {
    static const std::array<QRgb, 256> palette = [] {
        std::array<QRgb, 256> p{};
        p.fill(qRgb(0, 0, 0));
        for (int i = 0; i < 125; ++i)
            p[size_t(i)] = qRgb(kLevels[size_t(i % 5)], kLevels[size_t((i / 5) % 5)], kLevels[size_t(i / 25)]);
        return p;
    }();
    return palette;
}

int GifNearestFixedIndex(QRgb colour) {
    return kNearestLevel[size_t(qRed(colour))] + 5 * kNearestLevel[size_t(qGreen(colour))] +
           25 * kNearestLevel[size_t(qBlue(colour))];
}

namespace {

// The palette of the file: an 8-bit picture's own colour table padded with
// black, else the fixed palette.
std::array<QRgb, 256> paletteOf(const QImage &pic) {
    if (pic.format() != QImage::Format_Indexed8) return GifFixedPalette();
    std::array<QRgb, 256> palette{};
    palette.fill(qRgb(0, 0, 0));
    const QList<QRgb> table = pic.colorTable();
    for (qsizetype i = 0; i < table.size() && i < 256; ++i) palette[size_t(i)] = table[i] | 0xFF000000u;
    return palette;
}

// The palette indices of one row of a true-colour picture.
void nearestFixedRow(const QRgb *line, int width, quint8 *out) {
    for (int x = 0; x < width; ++x) out[x] = quint8(GifNearestFixedIndex(line[x]));
}

// Hands the palette indices of the picture to `row` one row at a time:
// an 8-bit picture's own bytes, else its colours mapped to the fixed
// palette through one reused row buffer, so no second copy of the whole
// picture is made.
template <typename Row>
void forEachIndexRow(const QImage &pic, Row &&row) {
    const int width = pic.width();
    if (pic.format() == QImage::Format_Indexed8) {
        for (int y = 0; y < pic.height(); ++y) row(y, pic.constScanLine(y));
        return;
    }
    const QImage rgb = pic.convertToFormat(QImage::Format_RGB32);
    std::vector<quint8> indices(static_cast<size_t>(width));
    for (int y = 0; y < rgb.height(); ++y) {
        nearestFixedRow(reinterpret_cast<const QRgb *>(rgb.constScanLine(y)), width, indices.data());
        row(y, indices.data());
    }
}

}  // namespace

GifPixels GifPixelsOf(const QImage &pic) {
    GifPixels p;
    p.width = pic.width();
    p.height = pic.height();
    p.palette = paletteOf(pic);
    p.rows.resize(qsizetype(p.width) * p.height);
    auto *out = reinterpret_cast<quint8 *>(p.rows.data());
    forEachIndexRow(
        pic, [&](int y, const quint8 *row) { std::memcpy(out + size_t(y) * size_t(p.width), row, size_t(p.width)); });
    return p;
}

std::optional<QByteArray> clsGIF::Encode(const QImage &pic, QString *error) {
    auto fail = [&](const QString &text) -> std::optional<QByteArray> {
        if (error) *error = text;
        return std::nullopt;
    };
    if (pic.isNull() || pic.width() < 1 || pic.height() < 1)
        return fail(GetTextOr(kTextEmptyPicture, "The picture is empty"));
    if (pic.width() > kMaxSide || pic.height() > kMaxSide)
        return fail(GetTextOr(kTextTooLarge, "A GIF file holds at most 65535 x 65535 pixels; the picture has %1 x %2")
                        .arg(pic.width())
                        .arg(pic.height()));
    const int W = pic.width(), H = pic.height();

    // At most one code per pixel, a clear per row and per 253 entries, and
    // the end code.
    const size_t pixels = size_t(W) * size_t(H);
    const size_t maxCodes = pixels + size_t(H) + pixels / kTableEntries + 2;
    const size_t maxData = maxCodes * 9 / 8 + 8;
    QByteArray out;
    out.reserve(qsizetype(800 + maxData + maxData / 255 + 16));
    out.append("GIF87a", 6);
    putLe16(out, W);
    putLe16(out, H);
    out.append(char(0xF7));
    out.append(char(0));
    out.append(char(0));
    for (QRgb c : paletteOf(pic)) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(',');
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, W);
    putLe16(out, H);
    out.append(char(0x07));
    out.append(char(8));

    const qsizetype header = out.size();
    out.resize(qsizetype(header + maxData + maxData / 255 + 8));
    CodeWriter codes(reinterpret_cast<quint8 *>(out.data()) + header);
    CodeTable table;
    forEachIndexRow(pic, [&](int y, const quint8 *row) {
        codes.put(kClearCode);
        table.clear();
        int current = row[0];
        for (int x = 1; x < W; ++x) {
            const quint8 pixel = row[x];
            if (const quint16 code = table.find(current, pixel)) {
                current = code;
                continue;
            }
            codes.put(current);
            if (table.full()) {
                codes.put(kClearCode);
                table.clear();
            } else {
                table.enter(current, pixel);
            }
            current = pixel;
        }
        codes.put(current);
        const int r = y + 1;
        if (r % 10 == 0) {
            if (Progress) Progress(int(std::nearbyint(double(r) * 100.0 / H)));
            if (QCoreApplication::instance()) QCoreApplication::processEvents();
        }
    });
    codes.put(kEndCode);
    out.truncate(reinterpret_cast<char *>(codes.finish()) - out.constData());
    out.append(char(0));
    out.append(';');
    return out;
}

bool clsGIF::SaveGIF(const QImage &pic, const QString &sFileName, const SaveInputs &inputs) {
    if (GIFWriterBusy) return false;
    GIFWriterBusy = true;
    QString error;
    const std::optional<QByteArray> bytes = Encode(pic, &error);
    if (!bytes) {
        ErrorMessage(error, QStringLiteral("clsGIF.SaveGIF"));
        return false;
    }
    if (!SaveFileWhole(sFileName, *bytes, &error, inputs)) {
        ErrorMessage(WithReason(ShownName(sFileName), error), QStringLiteral("clsGIF.SaveGIF"));
        return false;
    }
    GIFWriterBusy = false;
    return true;
}
