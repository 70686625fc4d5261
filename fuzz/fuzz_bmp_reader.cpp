// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: our BMP reader on arbitrary bytes. Every input must end in a picture or in one of
// the reader's two errors with its exact message; anything else (another exception, a wrong
// message, a picture out of bounds, a sanitizer report) is a crash.

#include "errors/platform_error.h"
#include "media/bmp_reader.h"

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString ReadErrorText = QStringLiteral("ストリームからの読み込みエラー");
const QString InvalidGraphicText = QStringLiteral("ビットマップイメージが不正です");

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "fuzz_bmp_reader: %s %s\n", what, qPrintable(detail));
    std::abort();
}

void checkPicture(const QImage &image, std::size_t size)
{
    if (size == 0) {
        if (!image.isNull())
            fail("an empty file gave a picture");
        return;
    }
    if (image.isNull() || image.format() != QImage::Format_RGB32)
        fail("a picture that is null or not RGB32");
    if (image.width() < 1 || image.height() < 1 || image.width() > 16384 || image.height() > 16384)
        fail("a picture of impossible size");
    // Touch the first and last pixel: the whole picture must be ours to read.
    (void)image.pixel(0, 0);
    (void)image.pixel(image.width() - 1, image.height() - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const bool tooShort = size >= 1 && size <= 13;
    const bool notBM = size >= 14 && (data[0] != 'B' || data[1] != 'M');
    try {
        const QImage image = media::decodeBitmap(
            QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
        if (tooShort || notBM)
            fail("a picture from a file that is too short or not \"BM\"");
        checkPicture(image, size);
    } catch (const EReadError &error) {
        if (QString::fromStdString(error.message()) != ReadErrorText)
            fail("read error with the wrong text:", QString::fromStdString(error.message()));
        if (notBM)
            fail("read error for a file that is not \"BM\"");
    } catch (const EInvalidGraphic &error) {
        if (QString::fromStdString(error.message()) != InvalidGraphicText)
            fail("invalid graphic with the wrong text:", QString::fromStdString(error.message()));
        if (tooShort)
            fail("invalid graphic for a file of 1 to 13 bytes");
    } catch (const std::exception &error) {
        fail("unexpected exception:", QString::fromLocal8Bit(error.what()));
    } catch (...) {
        fail("unexpected exception of unknown type");
    }
    return 0;
}
