// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tests of our BMP reader. A small writer below builds bitmap files, right or deliberately wrong;
// each case is written to a scratch current directory and read back through loadPicture.

#include "errors/platform_error.h"
#include "media/bmp_reader.h"
#include "tests/support/test_files.h"
#include "tests/support/watchdog.h"
#include "tests/support/wav_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <optional>

#include <sys/stat.h>

namespace {

// WriteFileAndHole appends a 2 GiB hole (a sparse file) to the bytes.
enum class Setup { WriteFile, WriteFileAndHole, MakeDirectory, MakeFifo, LinkToDevZero, NoFile };
// 2 shifted left by 30 is 2147483648, one more than a 32-bit int can hold, so the shift is done in
// qint64.
constexpr qint64 kHoleBytes = qint64(2) << 30;
// What loadPicture ended in: None when it returned, even with a null image, otherwise the
// exception type that load() caught.
enum class Failure { None, ReadError, InvalidGraphic, FOpenError };

// qRgb sets the alpha byte to FF, which is also what QImage::pixel returns for Format_RGB32, so
// whole pixel values can be compared without masking.
const QRgb K = qRgb(0, 0, 0);
const QRgb W = qRgb(255, 255, 255);
const QRgb R = qRgb(255, 0, 0);
const QRgb G = qRgb(0, 255, 0);
const QRgb B = qRgb(0, 0, 255);
const QRgb Y = qRgb(255, 255, 0);

// The tests compare messages in full, so these must match the exception text character for
// character.
const QString kInvalid = QStringLiteral("ビットマップイメージが不正です");
const QString kReadError = QStringLiteral("ストリームからの読み込みエラー");

// Compression codes of the info header.
constexpr quint32 kRle8 = 1;
constexpr quint32 kRle4 = 2;
// The pixel layout is given by colour masks, which a test passes through masks().
constexpr quint32 kBitfields = 3;
constexpr quint32 kJpeg = 4;

// The fields of a bitmap file as a test wants them, valid or not, written as they are given.
class BmpFile {
public:
    // This number is written as given and also picks the layout in bytes(): 12 gives the short
    // core header, more than 40 puts the masks inside and pads with zeros, and other values still
    // write 40 bytes.
    BmpFile &headerSize(quint32 size) { m_headerSize = size; return *this; }
    BmpFile &size(qint32 width, qint32 height) { m_width = width; m_height = height; return *this; }
    BmpFile &planes(quint16 planes) { m_planes = planes; return *this; }
    BmpFile &bitCount(quint16 bits) { m_bitCount = bits; return *this; }
    BmpFile &compression(quint32 code) { m_compression = code; return *this; }
    // Not derived from palette(), so a header can announce more entries than the file holds.
    BmpFile &colorsUsed(quint32 count) { m_colorsUsed = count; return *this; }
    BmpFile &palette(const QList<QRgb> &colours) { m_palette = colours; return *this; }
    // Written after a 40-byte header, inside the larger ones.
    BmpFile &masks(const QList<quint32> &masks) { m_masks = masks; return *this; }
    BmpFile &pixels(const QByteArray &bytes) { m_pixels = bytes; return *this; }
    // Unset, the pixels are said to start right after the colour table, where they are written.
    BmpFile &pixelOffset(quint32 offset) { m_pixelOffset = offset; return *this; }

    // Builds the info header, masks and colour table first, because the 14-byte file header in
    // front needs their length for the file size and the default pixel offset.
    QByteArray bytes() const
    {
        QByteArray header;
        appendLE32(header, m_headerSize);
        // The core header stores width and height in 16 bits and ends after the bit count: 4 + 2 +
        // 2 + 2 + 2 = 12 bytes. Compression and colour count are not written for it.
        if (m_headerSize == 12) {
            appendLE16(header, quint16(m_width));
            appendLE16(header, quint16(m_height));
            appendLE16(header, m_planes);
            appendLE16(header, m_bitCount);
        } else {
            appendLE32(header, quint32(m_width));
            // The cast keeps the two's complement bits, so a height of -2 is stored as FFFFFFFE
            // and reads back as -2.
            appendLE32(header, quint32(m_height));
            appendLE16(header, m_planes);
            appendLE16(header, m_bitCount);
            appendLE32(header, m_compression);
            appendLE32(header, quint32(m_pixels.size()));
            appendLE32(header, 2835); // 72 dpi
            appendLE32(header, 2835);
            appendLE32(header, m_colorsUsed);
            appendLE32(header, 0);
            if (m_headerSize > 40) {
                for (quint32 mask : m_masks)
                    appendLE32(header, mask);
                // Fills up to the announced size: with 124 and four masks, 56 bytes are written
                // and 68 zeros follow. A size of 0xFFFFFFF0 becomes -16 as an int, so qMax turns
                // the negative count into no padding at all instead of a huge buffer.
                header.append(QByteArray(qMax(0, int(m_headerSize) - int(header.size())), '\0'));
            }
        }
        // With a 40-byte header the masks are extra bytes behind it, so three masks move the
        // colour table from offset 54 to 66.
        if (m_headerSize == 40)
            for (quint32 mask : m_masks)
                appendLE32(header, mask);

        for (QRgb colour : m_palette) {
            // Colour entries are stored blue, green, red. The fourth, unused byte exists in all
            // but the core header.
            header.append(char(qBlue(colour))).append(char(qGreen(colour))).append(char(qRed(colour)));
            if (m_headerSize != 12)
                header.append('\0');
        }

        QByteArray file("BM");
        appendLE32(file, quint32(14 + header.size() + m_pixels.size()));
        appendLE32(file, 0);
        // value_or lets a test write whatever offset it likes, 0 included, since "not set" is kept
        // apart from the number.
        appendLE32(file, m_pixelOffset.value_or(quint32(14 + header.size())));
        return file + header + m_pixels;
    }

private:
    // The defaults describe a 1 x 1 uncompressed 24-bit picture without colour table or pixel
    // bytes, so a case names only what it changes.
    quint32 m_headerSize = 40;
    qint32 m_width = 1;
    qint32 m_height = 1;
    quint16 m_planes = 1;
    quint16 m_bitCount = 24;
    quint32 m_compression = 0;
    quint32 m_colorsUsed = 0;
    QList<QRgb> m_palette;
    QList<quint32> m_masks;
    QByteArray m_pixels;
    std::optional<quint32> m_pixelOffset;
};

// Uncompressed pixel rows in file order, each padded to a multiple of four bytes.
QByteArray rows(std::initializer_list<std::initializer_list<int>> byteRows)
{
    QByteArray out;
    for (const auto &row : byteRows) {
        for (int byte : row)
            out.append(char(byte));
        // Earlier rows already end on a multiple of four, so the total size gives this row's own
        // padding: 6 bytes get 2 zeros, and the next row starts at 8.
        while (out.size() % 4)
            out.append('\0');
    }
    return out;
}

// Bytes without row padding, for run-length data, 32-bit pixels and gaps, where added zeros would
// change the meaning.
QByteArray raw(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int byte : bytes)
        out.append(char(byte));
    return out;
}

// The expected picture, pixels given row by row from the top.
QImage picture(int width, std::initializer_list<QRgb> pixels)
{
    // The height follows from the pixel count, 6 pixels at width 3 giving 2 rows, so the count
    // must be a multiple of a non-zero width.
    QImage image(width, int(pixels.size()) / width, QImage::Format_RGB32);
    int i = 0;
    for (QRgb pixel : pixels) {
        image.setPixel(i % width, i / width, pixel);
        ++i;
    }
    return image;
}

// Entry i is grey level i, so a pixel's index can be read off as its expected colour. Levels are 8
// bits wide, so 256 entries is the most that stay distinct.
QList<QRgb> greyRamp(int entries)
{
    QList<QRgb> palette;
    for (int i = 0; i < entries; ++i)
        palette.append(qRgb(i, i, i));
    return palette;
}

// A valid 24-bit 2 x 2 file: the base that the broken-header cases change.
BmpFile validSmall()
{
    // The first row in the file is the bottom one, and bytes run blue, green, red: 0, 0, 255 is
    // red. The file has 14 + 40 + 16 = 70 bytes with pixels from offset 54, which the cut and gap
    // cases below count on.
    return BmpFile().size(2, 2).pixels(rows({{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}}));
}
// Listed from the top, so the file's second row, blue and white, comes first.
const QImage validSmallPicture = picture(2, {B, W, R, G});

// A failed check returns from this helper but not from its caller, which has to ask
// QTest::currentTestFailed() if it must stop. Two null images are equal here: both sizes are 0 x 0
// and the loops do not run.
void comparePixels(const QImage &actual, const QImage &expected)
{
    // Sizes come first, so that the loops below read inside both images.
    QCOMPARE(actual.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                     .arg(x).arg(y)
                                     .arg(actual.pixel(x, y), 8, 16, QChar(u'0'))
                                     .arg(expected.pixel(x, y), 8, 16, QChar(u'0'))));
}

// After a failure the image is null; after a success the message is empty.
struct Outcome {
    Failure failure = Failure::None;
    QString message;
    QImage image;
};

// Turns the three expected exceptions into values that a data row can be compared with. An
// exception of an unrelated type is not caught here and fails the test in its own way.
Outcome load(const QString &fileName)
{
    Outcome outcome;
    try {
        outcome.image = media::loadPicture(fileName);
    } catch (const EReadError &e) {
        outcome = {Failure::ReadError, QString::fromStdString(e.message()), {}};
    } catch (const EInvalidGraphic &e) {
        outcome = {Failure::InvalidGraphic, QString::fromStdString(e.message()), {}};
    } catch (const EFOpenError &e) {
        outcome = {Failure::FOpenError, QString::fromStdString(e.message()), {}};
    }
    return outcome;
}

} // namespace

// Lets QVariant, and so the test's data columns, carry the enums. It stands outside the unnamed
// namespace because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Failure)

class TestBmpReader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test pairs this with load() by name and runs load() once for each row added here.
    void load_data();
    void load();
    void rereadsTheFileAtEveryCall();

private:
    // Deletes the directory when the test object is destroyed, which comes after cleanupTestCase
    // has moved the process out of it.
    QTemporaryDir m_scratch;
    QString m_startDirectory;
};

void TestBmpReader::initTestCase()
{
    // If a check fails here, Qt Test runs none of the test functions. That matters because load()
    // deletes files by relative name in the current directory.
    QVERIFY(m_scratch.isValid());
    m_startDirectory = QDir::currentPath();
    // Relative names also keep the scratch path out of the messages, which quote the file name as
    // it was passed.
    QVERIFY(QDir::setCurrent(m_scratch.path()));
}

void TestBmpReader::cleanupTestCase()
{
    QDir::setCurrent(m_startDirectory);
}

namespace {

// A row that must load. A null expected image means that loadPicture has to return a null image
// without throwing. Pass false for sameAsQt where Qt's loader refuses the file or gives other
// pixels.
void addPicture(const char *name, const QByteArray &bytes, const QImage &expected,
                bool sameAsQt = true)
{
    QTest::newRow(name) << QStringLiteral("pic.bmp") << Setup::WriteFile << bytes << expected
                        << Failure::None << QString() << sameAsQt;
}

// The empty expected image is a filler: load() returns before looking at it when a failure is
// expected.
void addFailure(const char *name, const QByteArray &bytes, Failure failure, const QString &message)
{
    QTest::newRow(name) << QStringLiteral("pic.bmp") << Setup::WriteFile << bytes << QImage()
                        << failure << message << false;
}

// The content is a valid picture, so a refusal can come only from the name or the kind of file.
// The expected picture counts only in rows with Failure::None.
void addFileCase(const char *name, const QString &fileName, Setup setup, Failure failure,
                 const QString &message)
{
    QTest::newRow(name) << fileName << setup << validSmall().bytes() << validSmallPicture
                        << failure << message << false;
}

} // namespace

// The columns must stay in the order in which the three helpers above and the last row below
// stream their values.
void TestBmpReader::load_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sameAsQt"); // Qt's own loader must give the same pixels

    // Each bit depth and compression. Rows are stored bottom-up unless the height is negative.
    // Qt's own loader keeps 5- and 6-bit levels unscaled (31 gives F8, not FF), so 16-bit
    // pictures are not compared with it.
    addPicture("1 bit",
               BmpFile().size(3, 2).bitCount(1).palette({R, B})
                   .pixels(rows({{0b10100000}, {0b01100000}})).bytes(),
               picture(3, {R, B, B, B, R, B}));
    // The high half of a byte is the left pixel: 0x12 0x30 gives 1, 2, 3 and a filler. 0xF0
    // reaches entry 15, the last one of the table, which is full because the colour count is 0.
    addPicture("4 bit",
               BmpFile().size(3, 2).bitCount(4)
                   .palette({K, R, G, B, Y, W, K, K, K, K, K, K, K, K, K, W})
                   .pixels(rows({{0x12, 0x30}, {0x45, 0xF0}})).bytes(),
               picture(3, {Y, W, W, R, G, B}));
    addPicture("8 bit, full colour table",
               BmpFile().size(3, 1).bitCount(8).palette(greyRamp(256))
                   .pixels(rows({{0, 128, 255}})).bytes(),
               picture(3, {K, qRgb(128, 128, 128), W}));
    // Words are little-endian: 0x7C00 is full red. 0x4210 has level 16 in all three channels, and
    // 16 * 255 / 31 rounds to 132.
    addPicture("16 bit, default 5-5-5",
               BmpFile().size(4, 1).bitCount(16)
                   .pixels(rows({{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42}})).bytes(),
               picture(4, {R, G, B, qRgb(132, 132, 132)}), false);
    // Green has six bits here: 0x0400 is level 32 of 63, which scales to 130. Read as five bits,
    // it would come out differently.
    addPicture("16 bit bitfields 5-6-5 after a 40-byte header",
               BmpFile().size(3, 1).bitCount(16).compression(kBitfields)
                   .masks({0xF800, 0x07E0, 0x001F})
                   .pixels(rows({{0x00, 0xF8, 0x00, 0x04, 0x1F, 0x00}})).bytes(),
               picture(3, {R, qRgb(0, 130, 0), B}), false);
    addPicture("24 bit, bottom-up", validSmall().bytes(), validSmallPicture);
    // The same bytes as the case before; the negative height makes the first stored row the top
    // one.
    addPicture("24 bit, top-down", validSmall().size(2, -2).bytes(), picture(2, {R, G, B, W}));
    addPicture("32 bit, alpha byte ignored",
               BmpFile().size(2, 1).bitCount(32)
                   .pixels(raw({0, 0, 255, 0, 255, 255, 0, 0x80})).bytes(),
               picture(2, {R, qRgb(0, 255, 255)}));
    // Red is in the lowest byte, the reverse of the usual order, so a reader that ignored the
    // masks would give blue, then red.
    addPicture("32 bit bitfields, swapped masks",
               BmpFile().size(2, 1).bitCount(32).compression(kBitfields)
                   .masks({0x0000FF, 0x00FF00, 0xFF0000})
                   .pixels(raw({255, 0, 0, 0, 0, 0, 255, 0})).bytes(),
               picture(2, {R, B}));
    addPicture("16 bit bitfields inside a 52-byte header (Qt refuses this header)",
               BmpFile().headerSize(52).size(2, 1).bitCount(16).compression(kBitfields)
                   .masks({0xF800, 0x07E0, 0x001F})
                   .pixels(rows({{0x00, 0xF8, 0xE0, 0x07}})).bytes(),
               picture(2, {R, G}), false);
    // The masks lie inside the header, so the pixels start at 14 + 124 = 138 and no masks may be
    // looked for after it.
    addPicture("32 bit bitfields inside a 124-byte header",
               BmpFile().headerSize(124).size(2, 1).bitCount(32).compression(kBitfields)
                   .masks({0x00FF0000, 0x0000FF00, 0x000000FF, 0})
                   .pixels(raw({0, 0, 255, 0, 255, 0, 0, 0})).bytes(),
               picture(2, {R, B}));
    // Sixteen 3-byte entries take 48 bytes, which puts the pixels at 74. Stepping by four bytes
    // would give wrong colours.
    addPicture("OS/2 core header with 3-byte colour entries",
               BmpFile().headerSize(12).size(2, 2).bitCount(4)
                   .palette({K, R, G, B, Y, W, K, K, K, K, K, K, K, K, K, K})
                   .pixels(rows({{0x12}, {0x45}})).bytes(),
               picture(2, {Y, W, R, G}));
    // The unused table still moves the pixels, from 54 to 62.
    addPicture("24 bit with a colour table, which the pixels do not use",
               validSmall().colorsUsed(2).palette({K, K}).bytes(), validSmallPicture);
    addPicture("8 bit, short colour table; an index past it is black",
               BmpFile().size(3, 1).bitCount(8).colorsUsed(2).palette({R, G})
                   .pixels(rows({{1, 0, 7}})).bytes(),
               picture(3, {G, R, K}), false);

    // Run-length encoding: runs, absolute runs with padding, end of line, delta, end of bitmap.
    // Qt leaves the pixels that the data skips uninitialised, so these are not compared with it.
    addPicture("RLE8",
               BmpFile().size(4, 3).bitCount(8).compression(kRle8).colorsUsed(4)
                   .palette({K, R, G, B})
                   .pixels(raw({4, 1, 0, 0,             // bottom row: four red
                                0, 3, 2, 3, 2, 0, 0, 0, // absolute G B G, padded
                                0, 2, 2, 0, 1, 3, 0, 1})) // delta 2 right, one blue, end
                   .bytes(),
               picture(4, {K, K, B, K, G, B, G, K, R, R, R, R}), false);
    // A run alternates the two halves of its byte, so 4, 0x12 gives 1, 2, 1, 2. The three absolute
    // pixels take two bytes, already an even number, so no padding follows. The fourth pixel of
    // the top row is not written and stays black.
    addPicture("RLE4",
               BmpFile().size(4, 2).bitCount(4).compression(kRle4).colorsUsed(4)
                   .palette({K, R, G, B})
                   .pixels(raw({4, 0x12, 0, 0,          // bottom row: R G R G
                                0, 3, 0x31, 0x20, 0, 1})) // absolute B R G, end
                   .bytes(),
               picture(4, {B, R, G, K, R, G, R, G}), false);

    // Short pixel data is no error: what is missing stays black.
    addPicture("24 bit, cut inside a pixel of the second row", validSmall().bytes().chopped(3),
               picture(2, {B, K, R, G}), false);
    addPicture("RLE8 without end of bitmap, data ends early",
               BmpFile().size(2, 2).bitCount(8).compression(kRle8).colorsUsed(2)
                   .palette({K, R}).pixels(raw({1, 1})).bytes(),
               picture(2, {K, K, R, K}), false);
    // An empty file is a null picture and no failure, while a file of 1 byte below is a read
    // error.
    addPicture("0 bytes", QByteArray(), QImage(), false);

    // Hostile numbers: clipped or refused, never out of bounds.
    addPicture("RLE8 runs past the row end are clipped",
               BmpFile().size(2, 2).bitCount(8).compression(kRle8).colorsUsed(3)
                   .palette({K, R, G})
                   .pixels(raw({200, 1, 0, 0, 0, 5, 2, 2, 2, 2, 2, 0, 0, 1})).bytes(),
               picture(2, {G, G, R, R}), false);
    // The first run fills the bottom row, the delta then moves up 200 rows in a picture of two,
    // and the last run must leave no trace.
    addPicture("RLE4 delta past the picture end stops",
               BmpFile().size(2, 2).bitCount(4).compression(kRle4).colorsUsed(2)
                   .palette({K, R}).pixels(raw({2, 0x11, 0, 2, 0, 200, 2, 0x11})).bytes(),
               picture(2, {K, K, R, R}), false);
    // Three filler bytes sit at 54 to 56, so the real pixels start at 57.
    addPicture("pixel offset past a gap is honoured",
               validSmall().pixelOffset(54 + 3)
                   .pixels(raw({0xEE, 0xEE, 0xEE}) + validSmall().bytes().mid(54)).bytes(),
               validSmallPicture);
    addPicture("pixel offset into the headers: pixels follow the colour table",
               validSmall().pixelOffset(20).bytes(), validSmallPicture, false);
    // Treated like pixel data that ends early, with nothing at all to read.
    addPicture("pixel offset beyond the file: all black",
               validSmall().pixelOffset(100000).bytes(), picture(2, {K, K, K, K}), false);
    // One past the limit, with a height of 2, so the picture is small in memory and the side
    // length alone gets it refused.
    addFailure("width over 16384", validSmall().size(16385, 2).bytes(), Failure::InvalidGraphic,
               kInvalid);
    addFailure("height over 16384, top-down", validSmall().size(2, -16385).bytes(),
               Failure::InvalidGraphic, kInvalid);
    // -2147483648 has no positive counterpart in 32 bits, so the limit must hold without relying
    // on a plain negation.
    addFailure("height of the most negative number",
               validSmall().size(2, std::numeric_limits<qint32>::min()).bytes(),
               Failure::InvalidGraphic, kInvalid);
    // Both sides are within 16384, but at four bytes a pixel the picture needs 400000000 bytes,
    // against a limit of 268435456.
    addFailure("pixel buffer over 256 MiB", validSmall().size(10000, 10000).bytes(),
               Failure::InvalidGraphic, kInvalid);
    addFailure("width 0", validSmall().size(0, 2).bytes(), Failure::InvalidGraphic, kInvalid);
    addFailure("negative width", validSmall().size(-2, 2).bytes(), Failure::InvalidGraphic,
               kInvalid);
    addFailure("height 0", validSmall().size(2, 0).bytes(), Failure::InvalidGraphic, kInvalid);
    // The file holds just 40 header bytes, so this is a read error. The next case really is padded
    // to 5000 bytes, and is refused for its size instead.
    addFailure("header size beyond the file", validSmall().headerSize(0xFFFFFFF0).bytes(),
               Failure::ReadError, kReadError);
    addFailure("info header of 5000 bytes, longer than any in use", validSmall().headerSize(5000).bytes(),
               Failure::InvalidGraphic, kInvalid);

    // Files that end inside the headers or the colour table.
    addFailure("1 byte", "B", Failure::ReadError, kReadError);
    // The magic is wrong too, but a file shorter than the 14-byte file header is a read error
    // first. The longer text further down gets as far as the magic.
    addFailure("5 bytes of text", "hello", Failure::ReadError, kReadError);
    addFailure("13 bytes", validSmall().bytes().left(13), Failure::ReadError, kReadError);
    addFailure("file header only", validSmall().bytes().left(14), Failure::ReadError, kReadError);
    addFailure("cut inside the info header", validSmall().bytes().left(40), Failure::ReadError,
               kReadError);
    // 54 + 8 keeps two of the three masks.
    addFailure("cut inside the masks",
               BmpFile().bitCount(16).compression(kBitfields).masks({0xF800, 0x07E0, 0x001F})
                   .bytes().left(54 + 8),
               Failure::ReadError, kReadError);
    // A colour count of 0 means 256 entries at 8 bits, of which 100 are left.
    addFailure("cut inside the colour table",
               BmpFile().bitCount(8).palette(greyRamp(256)).pixels(raw({0, 0, 0, 0}))
                   .bytes().left(54 + 4 * 100),
               Failure::ReadError, kReadError);
    // Two of four entries are present. The table has to be there even though 24-bit pixels do not
    // use it.
    addFailure("24 bit, cut inside the colour table that the header announces",
               validSmall().colorsUsed(4).palette({R, G, B, W}).bytes().left(54 + 4 * 2),
               Failure::ReadError, kReadError);
    // 0xFFFFFFFF entries of four bytes do not fit in a 32-bit size. The memory check in load()
    // also sees to it that no such table is allocated and filled.
    addFailure("32 bit bitfields, a colour table of 4 G entries announced",
               BmpFile().size(2, 1).bitCount(32).compression(kBitfields).colorsUsed(0xFFFFFFFF)
                   .masks({0xFF0000, 0xFF00, 0xFF}).pixels(raw({0, 0, 255, 0, 255, 0, 0, 0})).bytes(),
               Failure::ReadError, kReadError);
    addFailure("cut inside a core colour table",
               BmpFile().headerSize(12).bitCount(8).palette(greyRamp(256))
                   .bytes().left(26 + 3 * 100),
               Failure::ReadError, kReadError);

    // Headers that are no bitmap we can read.
    addFailure("wrong magic", "BA" + validSmall().bytes().mid(2), Failure::InvalidGraphic,
               kInvalid);
    addFailure("text", "This is plain text, not a picture.", Failure::InvalidGraphic, kInvalid);
    addFailure("0 colour planes", validSmall().planes(0).bytes(), Failure::InvalidGraphic,
               kInvalid);
    addFailure("2 colour planes", validSmall().planes(2).bytes(), Failure::InvalidGraphic,
               kInvalid);
    // A full 40-byte header is still written, so the size field is the one thing wrong.
    addFailure("unknown header size 16", validSmall().headerSize(16).bytes(),
               Failure::InvalidGraphic, kInvalid);
    addFailure("3 bits per pixel", validSmall().bitCount(3).bytes(), Failure::InvalidGraphic,
               kInvalid);
    // The 16-entry table is complete, which leaves the mismatch of depth and compression as the
    // reason for refusal.
    addFailure("RLE8 with 4 bits per pixel",
               BmpFile().bitCount(4).compression(kRle8).palette(greyRamp(16)).bytes(),
               Failure::InvalidGraphic, kInvalid);
    addFailure("bitfields with 24 bits per pixel",
               BmpFile().compression(kBitfields).masks({0xFF0000, 0xFF00, 0xFF}).bytes(),
               Failure::InvalidGraphic, kInvalid);
    addFailure("JPEG compression", validSmall().compression(kJpeg).bytes(),
               Failure::InvalidGraphic, kInvalid);

    // The name: extension first, before the file is touched; then opening.
    const QString unknownExtension = QStringLiteral("拡張子 .%1 の画像形式は処理できません");
    addFileCase("a bitmap named .png", "x.png", Setup::WriteFile, Failure::InvalidGraphic,
                unknownExtension.arg("png"));
    // There is no such file, so opening it first would give FOpenError. The message keeps the
    // extension in the case it was typed.
    addFileCase("missing file named .PNG", "missing.PNG", Setup::NoFile, Failure::InvalidGraphic,
                unknownExtension.arg("PNG"));
    addFileCase("last of two extensions", "pic.bmp.Gif", Setup::WriteFile,
                Failure::InvalidGraphic, unknownExtension.arg("Gif"));
    addFileCase("no extension", "noext", Setup::WriteFile, Failure::InvalidGraphic,
                unknownExtension.arg(""));
    // The backslash counts as a path separator when the extension is looked for, so .bmp belongs
    // to the part before it and the name has none.
    addFileCase("dot before a backslash", "dir.bmp\\pic", Setup::WriteFile,
                Failure::InvalidGraphic, unknownExtension.arg(""));
    addFileCase("upper-case .BMP", "UPPER.BMP", Setup::WriteFile, Failure::None, QString());
    addFileCase("missing file", "missing.bmp", Setup::NoFile, Failure::FOpenError,
                QStringLiteral("ファイル missing.bmp は開けません"));

    // Names that are no regular file: refused like a missing file, without waiting for a FIFO's
    // writer or reading a device that never ends.
    for (const char *name : {"mascot.bmp", "maru1.bmp"}) {
        const QString cannotOpen = QStringLiteral("ファイル %1 は開けません").arg(name);
        // The temporary string behind qPrintable lives until the call ends, and QTest::newRow
        // copies the tag.
        addFileCase(qPrintable(QStringLiteral("a directory named %1").arg(name)), name,
                    Setup::MakeDirectory, Failure::FOpenError, cannotOpen);
        addFileCase(qPrintable(QStringLiteral("a FIFO named %1").arg(name)), name, Setup::MakeFifo,
                    Failure::FOpenError, cannotOpen);
        addFileCase(qPrintable(QStringLiteral("a link to /dev/zero named %1").arg(name)), name,
                    Setup::LinkToDevZero, Failure::FOpenError, cannotOpen);
    }
    // Huge files: only what the headers call for is read.
    addFileCase("a picture followed by a 2 GiB hole", "mascot.bmp", Setup::WriteFileAndHole,
                Failure::None, QString());
    // Added directly because addFileCase would write a valid picture first. The hole reads as
    // zeros, so the magic is wrong, unlike the empty file, which gives a null picture.
    QTest::newRow("2 GiB of nothing") << QStringLiteral("maru1.bmp") << Setup::WriteFileAndHole
                                      << QByteArray() << QImage() << Failure::InvalidGraphic
                                      << kInvalid << false;
}

void TestBmpReader::load()
{
    QFETCH(QString, fileName);
    QFETCH(Setup, setup);
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);
    QFETCH(Failure, failure);
    QFETCH(QString, message);
    QFETCH(bool, sameAsQt);

    // Clears what an earlier row may have left if it failed before its own clean-up. One of the
    // two calls fails, or both do, and that is fine. For a link, the link itself is removed.
    QFile::remove(fileName);
    QDir().rmdir(fileName);
    const QByteArray encodedName = QFile::encodeName(fileName);
    switch (setup) {
    case Setup::WriteFile:
    case Setup::WriteFileAndHole:
        QVERIFY(writeFile(fileName, bytes));
        // Resizing upwards adds the zeros without writing them, so the row costs little disk space
        // where the file system supports sparse files.
        if (setup == Setup::WriteFileAndHole)
            QVERIFY(QFile::resize(fileName, bytes.size() + kHoleBytes));
        break;
    case Setup::MakeDirectory:
        QVERIFY(QDir().mkpath(fileName));
        break;
    case Setup::MakeFifo:
        QCOMPARE(::mkfifo(encodedName.constData(), 0600), 0);
        break;
    case Setup::LinkToDevZero:
        QVERIFY(QFile::link("/dev/zero", fileName));
        break;
    case Setup::NoFile:
        break;
    }

    // Taken right before the call, so that memory used by earlier rows does not count against this
    // one.
    const qint64 peakBefore = peakResidentKiB();
    Outcome outcome;
    {
        // The block ends the watchdog's life as soon as the call returns. Opening a FIFO that has
        // no writer could otherwise block the run for good.
        const Watchdog watchdog(std::chrono::seconds(60), "loadPicture");
        // The :: is needed, since inside this method a plain load means the method itself.
        outcome = ::load(fileName);
    }
    // The unit is KiB, so the limit is 64 MiB, far below the 2 GiB files.
    QCOMPARE_LT(peakResidentKiB() - peakBefore, 64 * 1024); // nothing read whole
    // Done before the comparisons, because a failed QCOMPARE leaves the function at once.
    QFile::remove(fileName);
    QDir().rmdir(fileName);
    QCOMPARE(outcome.failure, failure);
    QCOMPARE(outcome.message, message);
    if (failure != Failure::None)
        return;

    QCOMPARE(outcome.image.isNull(), expected.isNull());
    // A null image has no valid format, so the check applies only to real pictures.
    if (!expected.isNull())
        QCOMPARE(outcome.image.format(), QImage::Format_RGB32);
    comparePixels(outcome.image, expected);
    // comparePixels comes back here even after a mismatch, so the failure has to be asked for.
    if (QTest::currentTestFailed() || !sameAsQt)
        return;

    // A second opinion on the expected picture itself. Qt decodes the bytes from memory, as the
    // file is gone by now, and the result is converted because Qt may return an indexed format.
    QImage qtImage;
    QVERIFY(qtImage.loadFromData(bytes, "BMP"));
    comparePixels(qtImage.convertToFormat(QImage::Format_RGB32), expected);
}

// Three contents under one name: a result kept from an earlier call would show as a wrong size, or
// as a missing exception at the end.
void TestBmpReader::rereadsTheFileAtEveryCall()
{
    const QString name = QStringLiteral("changing.bmp");
    QVERIFY(writeFile(name, validSmall().bytes()));
    comparePixels(media::loadPicture(name), validSmallPicture);

    // Nine pixel bytes, three times red, padded to twelve; the size changes along with the
    // colours.
    QVERIFY(writeFile(name, BmpFile().size(3, 1).pixels(rows({{0, 0, 255, 0, 0, 255, 0, 0, 255}})).bytes()));
    comparePixels(media::loadPicture(name), picture(3, {R, R, R}));

    // Two bytes have the right magic but no complete file header, so the last call must fail
    // although the same name loaded twice before.
    QVERIFY(writeFile(name, "BM"));
    QVERIFY_THROWS_EXCEPTION(EReadError, media::loadPicture(name));
}

// Runs without a GUI application object, which is enough because QImage, unlike QPixmap, does not
// need one.
QTEST_GUILESS_MAIN(TestBmpReader)
#include "test_bmp_reader.moc"
