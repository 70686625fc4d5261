// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Our reader of Windows bitmap files. Every number in a file is untrusted: sizes are checked
// before anything is allocated and no byte outside the file is read.
//
// The result is always a QImage::Format_RGB32 picture. Pixels that the file does not give
// (rows cut short, RLE data that ends early or skips with a delta) are black, and so are
// palette indexes beyond the colour table. Alpha is ignored: the picture box draws opaque.

#include "media/bmp_reader.h"

#include "errors/platform_error.h"
#include "media/regular_file.h"

#include <QList>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

namespace media {

namespace {

// Compression codes of the info header.
constexpr quint32 kRgb = 0;
constexpr quint32 kRle8 = 1;
constexpr quint32 kRle4 = 2;
constexpr quint32 kBitfields = 3;

constexpr qint64 kFileHeaderSize = 14;
constexpr qint64 kCoreHeaderSize = 12;
constexpr qint64 kInfoHeaderSize = 40;
constexpr qint64 kHeaderWithMasksSize = 52; // the smallest info header that holds its own masks
// The largest info header in use has 124 bytes; one that claims more than this is no picture.
constexpr qint64 kMaxInfoHeaderSize = 4096;
// What a file may need before its pixels: both headers, three masks and 256 colours of 4 bytes.
constexpr qint64 kMaxHeadersSize = kFileHeaderSize + kMaxInfoHeaderSize + 12 + 256 * 4;
constexpr qint64 kMaxSide = 16384;
constexpr qint64 kMaxPixelBytes = qint64(256) * 1024 * 1024;

[[noreturn]] void failInvalid()
{
    throw EInvalidGraphic("ビットマップイメージが不正です");
}

[[noreturn]] void failRead()
{
    throw EReadError("ストリームからの読み込みエラー");
}

// Little-endian access to a file's first bytes. has() asks whether the file holds a range;
// callers check it before reading, and read only within the bytes they were given.
struct FileBytes {
    QByteArrayView data; // from the file's first byte on
    qint64 fileSize;

    qint64 size() const { return fileSize; }
    bool has(qint64 pos, qint64 count) const
    {
        return pos >= 0 && count >= 0 && pos <= size() && count <= size() - pos;
    }
    quint8 u8(qint64 pos) const { return quint8(data[pos]); }
    quint16 u16(qint64 pos) const { return quint16(u8(pos) | u8(pos + 1) << 8); }
    quint32 u32(qint64 pos) const { return quint32(u16(pos)) | quint32(u16(pos + 2)) << 16; }
    qint32 s32(qint64 pos) const { return qint32(u32(pos)); }
};

struct BitmapLayout {
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = kRgb;
    quint32 masks[3] = {}; // red, green, blue, for 16, 24 and 32 bits per pixel
    qint64 paletteStart = 0;
    qint64 paletteEntries = 0;
    qint64 paletteEntrySize = 4;
    qint64 pixelStart = 0;
};

// The bytes of one stored row of an uncompressed picture: each row is padded to whole 32-bit words.
qint64 rowStride(const BitmapLayout &layout) { return (layout.width * layout.bitCount + 31) / 32 * 4; }

bool isSupported(int bitCount, quint32 compression, bool coreHeader)
{
    if (coreHeader)
        return compression == kRgb
            && (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24);
    switch (compression) {
    case kRgb:
        return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24
            || bitCount == 32;
    case kRle8:
        return bitCount == 8;
    case kRle4:
        return bitCount == 4;
    case kBitfields:
        return bitCount == 16 || bitCount == 32;
    default:
        return false;
    }
}

void setDefaultMasks(BitmapLayout &layout)
{
    if (layout.bitCount == 16) {
        layout.masks[0] = 0x7C00;
        layout.masks[1] = 0x03E0;
        layout.masks[2] = 0x001F;
    } else {
        layout.masks[0] = 0xFF0000;
        layout.masks[1] = 0x00FF00;
        layout.masks[2] = 0x0000FF;
    }
}

// Reads and checks the file header, the info header, the masks and where the colour table and
// the pixels lie. Throws on anything that is cut short or cannot be a real picture.
BitmapLayout readLayout(const FileBytes &file)
{
    if (!file.has(0, kFileHeaderSize))
        failRead();
    if (file.u8(0) != 'B' || file.u8(1) != 'M')
        failInvalid();
    const qint64 offBits = file.u32(10);

    if (!file.has(kFileHeaderSize, 4))
        failRead();
    const qint64 infoSize = file.u32(kFileHeaderSize);
    if (infoSize != kCoreHeaderSize && infoSize < kInfoHeaderSize)
        failInvalid();
    if (!file.has(kFileHeaderSize, infoSize))
        failRead();
    if (infoSize > kMaxInfoHeaderSize)
        failInvalid();

    const qint64 info = kFileHeaderSize;
    const bool core = infoSize == kCoreHeaderSize;
    BitmapLayout layout;
    quint16 planes = 0;
    qint64 colorsUsed = 0;
    if (core) {
        layout.width = file.u16(info + 4);
        layout.height = file.u16(info + 6);
        planes = file.u16(info + 8);
        layout.bitCount = file.u16(info + 10);
        layout.paletteEntrySize = 3;
    } else {
        layout.width = file.s32(info + 4);
        const qint64 height = file.s32(info + 8);
        layout.topDown = height < 0;
        layout.height = layout.topDown ? -height : height;
        planes = file.u16(info + 12);
        layout.bitCount = file.u16(info + 14);
        layout.compression = file.u32(info + 16);
        colorsUsed = file.u32(info + 32);
    }

    if (planes != 1 || !isSupported(layout.bitCount, layout.compression, core))
        failInvalid();
    if (layout.width < 1 || layout.height < 1 || layout.width > kMaxSide
        || layout.height > kMaxSide || layout.width * layout.height * 4 > kMaxPixelBytes)
        failInvalid();

    qint64 pos = info + infoSize;
    if (layout.compression == kBitfields) {
        // A plain 40-byte header is followed by the three masks; larger ones hold them at 40.
        qint64 maskPos = info + kInfoHeaderSize;
        if (infoSize < kHeaderWithMasksSize) {
            if (!file.has(pos, 12))
                failRead();
            maskPos = pos;
            pos += 12;
        }
        for (int i = 0; i < 3; ++i)
            layout.masks[i] = file.u32(maskPos + 4 * i);
    } else {
        setDefaultMasks(layout);
    }
    const qint64 headersEnd = pos;

    if (layout.bitCount <= 8) {
        // A colour table is never longer than the indexes can reach; a short one is allowed.
        const qint64 fullTable = qint64(1) << layout.bitCount;
        layout.paletteEntries =
            colorsUsed > 0 && colorsUsed < fullTable ? colorsUsed : fullTable;
    }
    layout.paletteStart = pos;
    // Above 8 bits the pixels need no colour table, but one that the header announces must be
    // in the file all the same.
    const qint64 tableEntries = layout.bitCount <= 8 ? layout.paletteEntries : colorsUsed;
    const qint64 paletteBytes = tableEntries * layout.paletteEntrySize;
    if (!file.has(pos, paletteBytes))
        failRead();

    // The pixel offset is honoured unless it points back into the headers; an offset past the
    // end of the file leaves every pixel unread (black).
    layout.pixelStart = offBits >= headersEnd ? offBits : pos + paletteBytes;
    return layout;
}

// Turns pixel values into colours: palette indexes up to 8 bits, masked channels above.
class PixelColours {
public:
    PixelColours(const FileBytes &file, const BitmapLayout &layout) : m_indexed(layout.bitCount <= 8)
    {
        for (qint64 i = 0; i < layout.paletteEntries; ++i) {
            const qint64 entry = layout.paletteStart + i * layout.paletteEntrySize;
            m_palette.append(qRgb(file.u8(entry + 2), file.u8(entry + 1), file.u8(entry)));
        }
        for (int i = 0; i < 3; ++i)
            m_channels[i] = Channel(layout.masks[i]);
    }

    QRgb colour(quint32 value) const
    {
        if (m_indexed)
            return value < quint32(m_palette.size()) ? m_palette[value] : qRgb(0, 0, 0);
        return qRgb(m_channels[0].level(value), m_channels[1].level(value),
                    m_channels[2].level(value));
    }

private:
    // One colour channel of a masked pixel, scaled from its own bit width to 0..255.
    struct Channel {
        Channel() = default;
        explicit Channel(quint32 bits)
            : mask(bits), shift(bits ? std::countr_zero(bits) : 0), max(bits >> shift)
        {
        }
        int level(quint32 pixel) const
        {
            if (max == 0)
                return 0;
            const quint64 value = (pixel & mask) >> shift;
            return int((value * 255 + max / 2) / max);
        }
        quint32 mask = 0;
        int shift = 0;
        quint32 max = 0;
    };

    bool m_indexed;
    QList<QRgb> m_palette;
    Channel m_channels[3];
};

// The image line of the n-th row as stored in the file.
QRgb *imageRow(QImage &image, const BitmapLayout &layout, qint64 storedRow)
{
    const qint64 y = layout.topDown ? storedRow : layout.height - 1 - storedRow;
    return reinterpret_cast<QRgb *>(image.scanLine(int(y)));
}

quint32 pixelValue(const uchar *row, qint64 x, int bitCount)
{
    switch (bitCount) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    case 8:
        return row[x];
    default: {
        const int bytesPerPixel = bitCount / 8;
        const uchar *pixel = row + x * bytesPerPixel;
        quint32 value = 0;
        for (int i = bytesPerPixel - 1; i >= 0; --i)
            value = value << 8 | pixel[i];
        return value;
    }
    }
}

// The pixels of one stored row, with the pixel size fixed at compile time.
template <int BitCount>
void decodeRow(const uchar *bytes, qint64 count, const PixelColours &colours, QRgb *line)
{
    for (qint64 x = 0; x < count; ++x)
        line[x] = colours.colour(pixelValue(bytes, x, BitCount));
}

// 24 bits per pixel always hold blue, green and red bytes (no masks, no table).
void decodeTrueColourRow(const uchar *bytes, qint64 count, QRgb *line)
{
    for (qint64 x = 0; x < count; ++x, bytes += 3)
        line[x] = qRgb(bytes[2], bytes[1], bytes[0]);
}

void decodeUncompressed(const FileBytes &file, const BitmapLayout &layout,
                        const PixelColours &colours, QImage &image)
{
    const qint64 stride = rowStride(layout);
    for (qint64 storedRow = 0; storedRow < layout.height; ++storedRow) {
        const qint64 rowStart = layout.pixelStart + storedRow * stride;
        const qint64 available = std::clamp(file.size() - rowStart, qint64(0), stride);
        if (available == 0)
            break;
        const auto *bytes = reinterpret_cast<const uchar *>(file.data.data() + rowStart);
        QRgb *line = imageRow(image, layout, storedRow);
        const qint64 count = std::min(layout.width, available * 8 / layout.bitCount); // whole pixels only
        switch (layout.bitCount) {
        case 1: decodeRow<1>(bytes, count, colours, line); break;
        case 4: decodeRow<4>(bytes, count, colours, line); break;
        case 8: decodeRow<8>(bytes, count, colours, line); break;
        case 16: decodeRow<16>(bytes, count, colours, line); break;
        case 24: decodeTrueColourRow(bytes, count, line); break;
        default: decodeRow<32>(bytes, count, colours, line); break;
        }
    }
}

// RLE8 and RLE4: runs and absolute runs are clipped at the row's end, and decoding stops at
// the picture's end, at the end-of-bitmap code or where the data runs out.
void decodeRunLength(const FileBytes &file, const BitmapLayout &layout,
                     const PixelColours &colours, QImage &image)
{
    const bool fourBit = layout.compression == kRle4;
    qint64 pos = layout.pixelStart;
    qint64 x = 0;
    qint64 row = 0;
    QRgb *line = imageRow(image, layout, row);
    // A run of count pixels; what lies past the row's end is dropped in one step, however many
    // such runs a file repeats there.
    auto putRun = [&](qint64 count, auto indexAt) {
        const qint64 shown = std::clamp(layout.width - x, qint64(0), count);
        for (qint64 i = 0; i < shown; ++i)
            line[x + i] = colours.colour(indexAt(i));
        x += count;
    };
    auto nibbleOrByte = [fourBit](int byte, qint64 i) {
        return quint32(fourBit ? (i % 2 ? byte & 0xF : byte >> 4) : byte);
    };
    auto moveToRow = [&](qint64 next) {
        row = next;
        if (row < layout.height)
            line = imageRow(image, layout, row);
    };

    while (row < layout.height && file.has(pos, 2)) {
        const int count = file.u8(pos);
        const int value = file.u8(pos + 1);
        pos += 2;
        if (count > 0) {
            putRun(count, [&](qint64 i) { return nibbleOrByte(value, i); });
        } else if (value == 0) { // end of line
            x = 0;
            moveToRow(row + 1);
        } else if (value == 1) { // end of bitmap
            return;
        } else if (value == 2) { // delta: move right and up
            if (!file.has(pos, 2))
                return;
            x += file.u8(pos);
            moveToRow(row + file.u8(pos + 1));
            pos += 2;
        } else { // absolute run of `value` pixels, padded to a 16-bit boundary
            const qint64 dataBytes = fourBit ? (value + 1) / 2 : value;
            const qint64 present = std::min(dataBytes, file.size() - pos);
            const qint64 pixels = std::min<qint64>(value, fourBit ? present * 2 : present);
            putRun(pixels, [&](qint64 i) { return nibbleOrByte(file.u8(pos + (fourBit ? i / 2 : i)), i); });
            if (present < dataBytes)
                return;
            pos += (dataBytes + 1) / 2 * 2;
        }
    }
}

// How many bytes of pixel data a picture can use. Uncompressed: its rows. Run-length encoded:
// no encoder needs more than two bytes a pixel and an end-of-line code a row; twice that is
// taken and the rest of the file is left unread.
qint64 pixelBytesWanted(const BitmapLayout &layout)
{
    if (layout.compression == kRle8 || layout.compression == kRle4)
        return 4 * (layout.width + 1) * layout.height + 2;
    return rowStride(layout) * layout.height;
}

// Decodes the pixels, given from where the layout says they start, into a new picture.
QImage decodePixels(const FileBytes &head, BitmapLayout layout, QByteArrayView pixelData)
{
    const PixelColours colours(head, layout);
    QImage image(int(layout.width), int(layout.height), QImage::Format_RGB32);
    if (image.isNull())
        failInvalid();
    image.fill(Qt::black);
    const FileBytes pixels{pixelData, pixelData.size()};
    layout.pixelStart = 0;
    if (layout.compression == kRle8 || layout.compression == kRle4)
        decodeRunLength(pixels, layout, colours, image);
    else
        decodeUncompressed(pixels, layout, colours, image);
    return image;
}

// The extension as written: what follows the last "." that has no "\" or ":" after it.
QString extensionOf(const QString &fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName[i];
        if (c == u'.')
            return fileName.mid(i + 1);
        if (c == u'\\' || c == u':')
            break;
    }
    return {};
}

} // namespace

QImage decodeBitmap(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const FileBytes file{bytes, bytes.size()};
    const BitmapLayout layout = readLayout(file);
    const QByteArrayView pixels = bytes.sliced(std::min(layout.pixelStart, bytes.size()));
    return decodePixels(file, layout, pixels.first(std::min(pixels.size(), pixelBytesWanted(layout))));
}

QImage loadPicture(const QString &fileName)
{
    const QString extension = extensionOf(fileName);
    if (extension.compare(u"bmp", Qt::CaseInsensitive) != 0)
        throw EInvalidGraphic("拡張子 ." + extension.toStdString() + " の画像形式は処理できません");

    const std::optional<RegularFile> file = RegularFile::open(fileName);
    if (!file)
        throw EFOpenError("ファイル " + fileName.toStdString() + " は開けません");
    if (file->size() == 0)
        return {};

    // The headers first, then only the pixel data they call for: a huge file is not read whole.
    const std::optional<QByteArray> headRead = file->readAt(0, kMaxHeadersSize);
    if (!headRead)
        failRead();
    const QByteArray &head = *headRead;
    // A file cut short since it was opened is taken as it is now.
    const qint64 fileSize = head.size() < kMaxHeadersSize ? head.size() : file->size();
    const FileBytes headBytes{head, fileSize};
    const BitmapLayout layout = readLayout(headBytes);
    try {
        const std::optional<QByteArray> pixels = file->readAt(layout.pixelStart, pixelBytesWanted(layout));
        if (!pixels)
            failRead();
        return decodePixels(headBytes, layout, *pixels);
    } catch (const std::bad_alloc &) {
        failInvalid(); // the system cannot hold the picture
    }
}

} // namespace media
