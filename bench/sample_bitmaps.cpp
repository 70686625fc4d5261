// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/sample_bitmaps.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int Side = 1024;

void putU16(QByteArray &out, int at, std::uint16_t value)
{
    out[at] = char(value & 0xFF);
    out[at + 1] = char(value >> 8);
}

void putU32(QByteArray &out, int at, std::uint32_t value)
{
    putU16(out, at, std::uint16_t(value & 0xFFFF));
    putU16(out, at + 2, std::uint16_t(value >> 16));
}

// The file header and a 40-byte info header; the caller appends the table and the pixels.
QByteArray headers(int bitCount, std::uint32_t compression, int paletteEntries)
{
    QByteArray out(14 + 40, '\0');
    out[0] = 'B';
    out[1] = 'M';
    putU32(out, 10, std::uint32_t(14 + 40 + 4 * paletteEntries));
    putU32(out, 14, 40);
    putU32(out, 18, Side);
    putU32(out, 22, Side);
    putU16(out, 26, 1);
    putU16(out, 28, std::uint16_t(bitCount));
    putU32(out, 30, compression);
    putU32(out, 46, std::uint32_t(paletteEntries));
    return out;
}

// Fills in the file size and the size of the pixel data, now that they are known.
void finish(QByteArray &out, int paletteEntries)
{
    const int pixelOffset = 14 + 40 + 4 * paletteEntries;
    putU32(out, 2, std::uint32_t(out.size()));
    putU32(out, 34, std::uint32_t(out.size() - pixelOffset));
}

// The picture of the RLE8 file, as palette indexes, row by row from the bottom.
std::uint8_t indexAt(int x, int y)
{
    const int dx = x - Side / 2, dy = y - Side / 2;
    const int ring = (dx * dx + dy * dy) / 4096 % 12; // wide rings of one colour
    if ((y / 64 + x / 128) % 5 == 0)                   // speckled patches: no two neighbours alike
        return std::uint8_t((x * 7 + y * 3) % 16);
    return std::uint8_t(ring);
}

// Absolute runs for stretches without repeats, encoded runs for repeats, as encoders do.
void encodeRow(QByteArray &out, const std::vector<std::uint8_t> &row)
{
    std::size_t x = 0;
    while (x < row.size()) {
        std::size_t run = 1;
        while (x + run < row.size() && run < 255 && row[x + run] == row[x])
            ++run;
        if (run >= 3) {
            out.append(char(run)).append(char(row[x]));
            x += run;
            continue;
        }
        // Collect pixels up to the next run of three alike.
        std::size_t end = x;
        while (end < row.size() && end - x < 255
               && !(end + 2 < row.size() && row[end] == row[end + 1] && row[end] == row[end + 2]))
            ++end;
        const std::size_t count = end - x;
        if (count < 3) { // absolute runs need three pixels at least
            for (std::size_t i = 0; i < count; ++i)
                out.append(char(1)).append(char(row[x + i]));
        } else {
            out.append(char(0)).append(char(count));
            for (std::size_t i = 0; i < count; ++i)
                out.append(char(row[x + i]));
            if (count % 2)
                out.append(char(0));
        }
        x = end;
    }
    out.append(char(0)).append(char(0)); // end of line
}

} // namespace

QByteArray makeTrueColourBitmap()
{
    QByteArray out = headers(24, 0, 0);
    out.reserve(out.size() + Side * Side * 3);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            out.append(char(x / 4)).append(char(y / 4)).append(char((x + y) / 8)); // blue, green, red
    finish(out, 0);
    return out;
}

QByteArray makeRle8Bitmap()
{
    QByteArray out = headers(8, 1, 16);
    for (int i = 0; i < 16; ++i) // blue, green, red, reserved
        out.append(char(i * 16)).append(char(255 - i * 16)).append(char(i * 37 % 256)).append('\0');
    std::vector<std::uint8_t> row(Side);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x)
            row[std::size_t(x)] = indexAt(x, y);
        encodeRow(out, row);
    }
    out.append(char(0)).append(char(1)); // end of bitmap
    finish(out, 16);
    return out;
}
