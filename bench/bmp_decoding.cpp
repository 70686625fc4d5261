// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Our BMP reader against QImage's, decoding the same bytes from memory: the 81 x 81 8-bit
// built-in picture, a 1024 x 1024 24-bit picture and a 1024 x 1024 RLE8 picture.
// Before timing, both readers must give the same pixels, so that they are doing the same work.

#include "bench/median_reporter.h"
#include "bench/sample_bitmaps.h"
#include "media/bmp_reader.h"

#include <QFile>
#include <QImage>

#include <cstdio>
#include <vector>

namespace {

struct Sample {
    std::string name;
    QByteArray bytes;
};

QImage decodeWithQt(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes, "BMP");
    return image;
}

bool samePixels(const Sample &sample)
{
    const QImage ours = media::decodeBitmap(sample.bytes);
    const QImage theirs = decodeWithQt(sample.bytes).convertToFormat(QImage::Format_RGB32);
    if (ours.isNull() || ours != theirs) {
        std::fprintf(stderr, "bench_bmp: %s: our reader and QImage disagree\n", sample.name.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QFile rabbit(QStringLiteral(PELMORA_ASSETS_DIR "/rabbit.bmp"));
    if (!rabbit.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_bmp: cannot read %s\n", qPrintable(rabbit.fileName()));
        return 1;
    }
    const std::vector<Sample> samples = {
        {"81x81 8-bit", rabbit.readAll()},
        {"1024x1024 24-bit", makeTrueColourBitmap()},
        {"1024x1024 RLE8", makeRle8Bitmap()},
    };
    for (const Sample &sample : samples)
        if (!samePixels(sample))
            return 1;

    for (const Sample &sample : samples) {
        const QByteArray &bytes = sample.bytes;
        benchmark::RegisterBenchmark(("ours/" + sample.name).c_str(), [&bytes](benchmark::State &state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(media::decodeBitmap(bytes));
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("QImage/" + sample.name).c_str(), [&bytes](benchmark::State &state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(decodeWithQt(bytes));
        })->Unit(benchmark::kMicrosecond);
    }

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Sample &sample : samples)
        std::printf("ROW|bmp|%s|%.1f|%.1f\n", sample.name.c_str(), reporter.nanoseconds("ours/" + sample.name) / 1e3,
                    reporter.nanoseconds("QImage/" + sample.name) / 1e3);
    benchmark::Shutdown();
    return 0;
}
