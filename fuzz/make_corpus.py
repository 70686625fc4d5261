#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes the seed corpora of the fuzz targets: one small valid file of every format that each
reader supports, so that fuzzing starts from inputs that reach deep into the reader.

    python3 fuzz/make_corpus.py        (writes fuzz/corpus/<target>/, replacing what is there)

Only the standard library is used; the output is the same on every run.
"""

import base64
import math
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

# Six colours that every seed picture uses, so that a wrong decoding shows in any of them.
COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (40, 40, 40)]
WIDTH, HEIGHT = 5, 3


def colour_index(x, y):
    return (x + 2 * y) % len(COLOURS)


# ---------------------------------------------------------------------------
# Bitmaps
# ---------------------------------------------------------------------------

def file_header(total_size, pixel_offset):
    return b"BM" + struct.pack("<IHHI", total_size, 0, 0, pixel_offset)


def info_header(size, width, height, bits, compression, image_size=0, colours_used=0,
                masks=None):
    """An info header of `size` bytes (40, 52, 56, 108 or 124); masks go at offset 40."""
    header = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression,
                         image_size, 2835, 2835, colours_used, 0)
    if size > 40:
        red, green, blue = masks or (0, 0, 0)
        header += struct.pack("<III", red, green, blue)
        if size >= 56:
            header += struct.pack("<I", 0)  # alpha mask
    return header.ljust(size, b"\0")


def palette(entries, entry_size):
    table = b""
    for i in range(entries):
        r, g, b = COLOURS[i] if i < len(COLOURS) else (i, i, i)
        table += bytes([b, g, r]) + (b"\0" if entry_size == 4 else b"")
    return table


def pad_row(row):
    return row + b"\0" * (-len(row) % 4)


def indexed_rows(bits, height, top_down=False):
    rows = []
    for stored in range(height):
        y = stored if top_down else height - 1 - stored
        indexes = [colour_index(x, y) % (1 << bits) for x in range(WIDTH)]
        packed, per_byte = b"", 8 // bits
        for start in range(0, WIDTH, per_byte):
            byte = 0
            for i, index in enumerate(indexes[start:start + per_byte]):
                byte |= index << (8 - bits * (i + 1))
            packed += bytes([byte])
        rows.append(pad_row(packed))
    return b"".join(rows)


def masked_rows(bits, masks, height, top_down=False):
    """16 or 32 bits per pixel with the given channel masks, or 24 bits (masks unused)."""
    rows = []
    for stored in range(height):
        y = stored if top_down else height - 1 - stored
        row = b""
        for x in range(WIDTH):
            r, g, b = COLOURS[colour_index(x, y)]
            if bits == 24:
                row += bytes([b, g, r])
                continue
            value = 0
            for level, mask in zip((r, g, b), masks):
                shift = (mask & -mask).bit_length() - 1
                top = mask >> shift
                value |= (level * top // 255) << shift
            row += struct.pack("<H" if bits == 16 else "<I", value)
        rows.append(pad_row(row))
    return b"".join(rows)


def rle8_data():
    """Rows bottom-up: a run, an absolute run, end of line; a delta; end of bitmap."""
    data = b""
    for stored in range(HEIGHT):
        y = HEIGHT - 1 - stored
        indexes = [colour_index(x, y) for x in range(WIDTH)]
        data += bytes([1, indexes[0]])                       # a run of one
        data += bytes([0, 3]) + bytes(indexes[1:4]) + b"\0"  # an absolute run of three, padded
        data += bytes([1, indexes[4]])
        data += b"\0\0"                                     # end of line
    data = data[:-2] + b"\0\2\1\0" + b"\0\1"              # a delta, then end of bitmap
    return data


def rle4_data():
    data = b""
    for stored in range(HEIGHT):
        y = HEIGHT - 1 - stored
        indexes = [colour_index(x, y) for x in range(WIDTH)]
        data += bytes([2, indexes[0] << 4 | indexes[1]])
        data += bytes([0, 3, indexes[2] << 4 | indexes[3], indexes[4] << 4])
        data += b"\0\0"
    return data + b"\0\1"


def bitmap(info, table, pixels, extra=b""):
    offset = 14 + len(info) + len(extra) + len(table)
    return file_header(offset + len(pixels), offset) + info + extra + table + pixels


def core_bitmap(bits):
    info = struct.pack("<IHHHH", 12, WIDTH, HEIGHT, 1, bits)
    table = palette(1 << bits, 3) if bits <= 8 else b""
    pixels = indexed_rows(bits, HEIGHT) if bits <= 8 else masked_rows(24, None, HEIGHT)
    return bitmap(info, table, pixels)


def bitmaps():
    files = {}
    for bits in (1, 4, 8, 24):
        files[f"core-{bits}bit.bmp"] = core_bitmap(bits)
    for bits in (1, 4, 8):
        entries = 2 if bits == 1 else len(COLOURS)  # a short colour table where it can be
        files[f"info-{bits}bit.bmp"] = bitmap(
            info_header(40, WIDTH, HEIGHT, bits, 0, colours_used=entries if bits > 1 else 0),
            palette(entries, 4), indexed_rows(bits, HEIGHT))
    files["info-8bit-topdown.bmp"] = bitmap(
        info_header(40, WIDTH, -HEIGHT, 8, 0), palette(256, 4), indexed_rows(8, HEIGHT, True))
    files["info-16bit-555.bmp"] = bitmap(
        info_header(40, WIDTH, HEIGHT, 16, 0), b"",
        masked_rows(16, (0x7C00, 0x03E0, 0x001F), HEIGHT))
    files["info-24bit.bmp"] = bitmap(info_header(40, WIDTH, HEIGHT, 24, 0), b"",
                                     masked_rows(24, None, HEIGHT))
    files["info-32bit.bmp"] = bitmap(info_header(40, WIDTH, HEIGHT, 32, 0), b"",
                                     masked_rows(32, (0xFF0000, 0xFF00, 0xFF), HEIGHT))
    masks565 = (0xF800, 0x07E0, 0x001F)
    files["bitfields-16bit-565.bmp"] = bitmap(
        info_header(40, WIDTH, HEIGHT, 16, 3), b"", masked_rows(16, masks565, HEIGHT),
        extra=struct.pack("<III", *masks565))
    masks_bgr = (0xFF, 0xFF00, 0xFF0000)
    for size in (52, 56, 108, 124):
        files[f"bitfields-32bit-header{size}.bmp"] = bitmap(
            info_header(size, WIDTH, HEIGHT, 32, 3, masks=masks_bgr), b"",
            masked_rows(32, masks_bgr, HEIGHT))
    files["rle8.bmp"] = bitmap(info_header(40, WIDTH, HEIGHT, 8, 1, len(rle8_data()), 6),
                               palette(6, 4), rle8_data())
    files["rle4.bmp"] = bitmap(info_header(40, WIDTH, HEIGHT, 4, 2, len(rle4_data()), 6),
                               palette(6, 4), rle4_data())
    files["empty.bmp"] = b""
    return files


# ---------------------------------------------------------------------------
# WAVE sounds
# ---------------------------------------------------------------------------

RATE = 8000
FRAMES = 64


def sine(i):
    return math.sin(2 * math.pi * 440 * i / RATE) * 0.5


def riff(fmt, data, extra_chunks=b""):
    body = b"WAVE" + chunk(b"fmt ", fmt) + extra_chunks + chunk(b"data", data)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def chunk(name, payload):
    return name + struct.pack("<I", len(payload)) + payload + (b"\0" if len(payload) % 2 else b"")


def fmt_chunk(tag, channels, bits, block_align=None, extension=None, rate=RATE):
    block_align = block_align or channels * bits // 8
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * block_align, block_align, bits)
    if extension is not None:
        fmt += struct.pack("<H", len(extension)) + extension
    return fmt


def pcm(bits, channels=1):
    samples = b""
    for i in range(FRAMES):
        level = sine(i)
        for _ in range(channels):
            if bits == 8:
                samples += bytes([int(128 + 127 * level)])
            else:
                full = (1 << (bits - 1)) - 1
                samples += int(level * full).to_bytes(bits // 8, "little", signed=True)
    return samples


def float32():
    return b"".join(struct.pack("<f", sine(i)) for i in range(FRAMES))


def alaw(level):
    # G.711 A-law of a 13-bit sample.
    sample = int(level * 4095)
    sign = 0x80 if sample >= 0 else 0
    sample = min(abs(sample), 4095)
    if sample < 32:
        code = sample >> 1
    else:
        exponent = sample.bit_length() - 5
        code = exponent << 4 | (sample >> exponent) & 0x0F
    return (code | sign) ^ 0x55


def mulaw(level):
    # G.711 mu-law of a 14-bit sample.
    sample = int(level * 8158)
    sign = 0x80 if sample < 0 else 0
    sample = min(abs(sample), 8158) + 33
    exponent = max(0, sample.bit_length() - 6)
    return ~(sign | exponent << 4 | (sample >> (exponent + 1)) & 0x0F) & 0xFF


def ima_adpcm(channels=1):
    # Blocks of silence: a header per channel (predictor 0, step index 0) and zero nibbles.
    block_align = 4 * channels + 4 * channels  # a header and four bytes of nibbles per channel
    samples_per_block = 1 + 8  # the header's sample and eight nibbles
    fmt = fmt_chunk(0x11, channels, 4, block_align, struct.pack("<H", samples_per_block))
    data = (b"\0" * block_align) * 4
    fact = chunk(b"fact", struct.pack("<I", samples_per_block * 4))
    return riff(fmt, data, fact)


def ms_adpcm():
    # The seven standard coefficient pairs, blocks of silence.
    coefficients = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]
    samples_per_block = 2 + 2 * 6
    block_align = 7 + 6
    extension = struct.pack("<HH", samples_per_block, len(coefficients)) + b"".join(
        struct.pack("<hh", *pair) for pair in coefficients)
    fmt = fmt_chunk(0x2, 1, 4, block_align, extension)
    block = struct.pack("<BhhH", 0, 16, 0, 0) + b"\0" * 6
    fact = chunk(b"fact", struct.pack("<I", samples_per_block * 4))
    return riff(fmt, block * 4, fact)


def extensible(bits, subformat_tag):
    guid_tail = bytes.fromhex("000000001000800000aa00389b71")
    extension = struct.pack("<HIH", bits, 0x4, subformat_tag) + guid_tail
    fmt = fmt_chunk(0xFFFE, 1, bits, extension=extension)
    data = pcm(bits) if subformat_tag == 1 else float32()
    return riff(fmt, data)


def sounds():
    return {
        "pcm-u8.wav": riff(fmt_chunk(1, 1, 8), pcm(8)),
        "pcm-s16.wav": riff(fmt_chunk(1, 1, 16), pcm(16)),
        "pcm-s16-stereo.wav": riff(fmt_chunk(1, 2, 16), pcm(16, 2)),
        "pcm-s24.wav": riff(fmt_chunk(1, 1, 24), pcm(24)),
        "pcm-s32.wav": riff(fmt_chunk(1, 1, 32), pcm(32)),
        "float32.wav": riff(fmt_chunk(3, 1, 32), float32(),
                            chunk(b"fact", struct.pack("<I", FRAMES))),
        "alaw.wav": riff(fmt_chunk(6, 1, 8), bytes(alaw(sine(i)) for i in range(FRAMES))),
        "mulaw.wav": riff(fmt_chunk(7, 1, 8), bytes(mulaw(sine(i)) for i in range(FRAMES))),
        "ima-adpcm.wav": ima_adpcm(),
        "ima-adpcm-stereo.wav": ima_adpcm(2),
        "ms-adpcm.wav": ms_adpcm(),
        "extensible-pcm-s16.wav": extensible(16, 1),
        "extensible-float32.wav": extensible(32, 3),
        "with-list-chunk.wav": riff(fmt_chunk(1, 1, 16), pcm(16),
                                    chunk(b"LIST", b"INFOISFT" + struct.pack("<I", 8) + b"Pelmora\0")),
        # Inputs that showed faults (tests/test_regressions.cpp): a sound at 100 Hz, whose device
        # buffers were 41 s long, and a data chunk that claims almost 4 GiB in an 83-byte file.
        "regression-100hz.wav": riff(fmt_chunk(1, 1, 16, rate=100), pcm(16)),
        "regression-claims-4gib.wav": base64.b64decode(
            "UklGRlQAAABXQVZFZm10IBQAAAARAAEAQB8AAAD6AAAIAAQAAgAJAGZhY3QEAAAAJAAAAGRhdGEgAAD/////"
            "////////////////////////AAA="),
        # A mutant of the last one on which libFuzzer's 10-second timeout fired under the
        # sanitizers on a busy machine (SDL reserving and releasing the claimed 4 GiB).
        "regression-timeout-claims-4gib.wav": base64.b64decode(
            "UklGRlQAAABXQVZFZm10IBQAAAARAAEAQB8AAAD6AAAIAAQAAgAJAGZhY3QEAAAAJAAAAGRhdGEgAAD/////"
            "////////3///////////////AAA="),
    }


# ---------------------------------------------------------------------------
# Answer texts
# ---------------------------------------------------------------------------

def answer_texts():
    texts = ["12", "+12", "-12", "0012", "  12", "-0", "$C", "xC", "X0c", "0x0c", "0XC",
             "2147483647", "-2147483648", "2147483648", "$FFFFFFFF", "$80000000", "0x000000012",
             "", " ", "12 ", "1 2", "- 12", "-$C", "\uff11\uff12", "\u300012", "\t12", "$", "0x",
             "\t\0X&", "1\x002"]  # the last two showed a fault (tests/test_regressions.cpp)
    return {f"text-{i:02}.txt": text.encode("utf-8") for i, text in enumerate(texts)}


def write(target, files):
    folder = os.path.join(CORPUS, target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


def main():
    write("bmp_reader", bitmaps())
    write("wav_load", sounds())
    write("parse_integer", answer_texts())


if __name__ == "__main__":
    main()
