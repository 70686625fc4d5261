// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// SDL_LoadWAV reserves whatever size a chunk header claims before it reads the chunk, and reads
// from wherever it is pointed. So the file is walked here first, chunk header by chunk header,
// up to its data chunk: the decoded size is known before the samples are read, and the bytes
// handed to SDL are a copy in which no chunk claims more than the file holds.

#include "media/wave_file.h"

#include "errors/platform_error.h"
#include "media/regular_file.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

namespace media {

namespace {

// SDL gives up after as many chunks (SDL_HINT_WAVE_CHUNK_LIMIT).
constexpr int kChunkLimit = 10000;
constexpr qint64 kChunkHeaderSize = 8;

// Format codes of the fmt chunk.
constexpr quint16 kPcm = 0x0001;
constexpr quint16 kMsAdpcm = 0x0002;
constexpr quint16 kALaw = 0x0006;
constexpr quint16 kMuLaw = 0x0007;
constexpr quint16 kImaAdpcm = 0x0011;
constexpr quint16 kExtensible = 0xFFFE;

[[noreturn]] void fail(const QString &fileName, const QString &what)
{
    throw EMCIDeviceError(QStringLiteral("サウンドファイル %1 %2").arg(fileName, what).toStdString());
}

QByteArray readOrFail(const RegularFile &file, const QString &fileName, qint64 pos, qint64 count)
{
    std::optional<QByteArray> bytes = file.readAt(pos, count);
    if (!bytes)
        fail(fileName, QStringLiteral("は読めません"));
    return *std::move(bytes);
}

quint32 u32At(const QByteArray &bytes, qint64 pos) { return qFromLittleEndian<quint32>(bytes.constData() + pos); }
quint16 u16At(const QByteArray &bytes, qint64 pos) { return qFromLittleEndian<quint16>(bytes.constData() + pos); }

// What SDL makes of the stored samples, as a factor on their size: ADPCM's 4 bits and the
// 8-bit logarithmic codes become 16-bit samples, 24-bit samples become 32-bit ones.
double decodedSizeFactor(const QByteArray &fmt)
{
    if (fmt.size() < 16)
        return 1;
    quint16 code = u16At(fmt, 0);
    if (code == kExtensible && fmt.size() >= 26)
        code = u16At(fmt, 24); // the first two bytes of the sub-format GUID
    switch (code) {
    case kMsAdpcm:
    case kImaAdpcm:
        return 4;
    case kALaw:
    case kMuLaw:
        return 2;
    case kPcm:
        return u16At(fmt, 14) == 24 ? 4.0 / 3 : 1;
    default:
        return 1;
    }
}

// Where the bytes SDL needs end, and the chunk headers whose claims must be cut to the file.
struct FileLayout {
    qint64 end = 0;
    std::optional<qint64> dataSize; // as far as the file holds it
    QByteArray fmt;                 // the first bytes of the fmt chunk
    QList<std::pair<qint64, quint32>> cutLengths; // header position, length the file holds
};

FileLayout walkChunks(const RegularFile &file, const QString &fileName)
{
    auto read = [&](qint64 pos, qint64 count) { return readOrFail(file, fileName, pos, count); };

    FileLayout layout;
    const QByteArray riff = read(0, 12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8) != "WAVE") {
        layout.end = riff.size(); // enough for SDL to say what is wrong
        return layout;
    }
    qint64 pos = 12;
    for (int count = 0; count < kChunkLimit && pos + kChunkHeaderSize <= file.size(); ++count) {
        const QByteArray header = read(pos, kChunkHeaderSize);
        if (header.size() < kChunkHeaderSize)
            break;
        const qint64 claimed = u32At(header, 4);
        const qint64 held = std::min(claimed, file.size() - pos - kChunkHeaderSize);
        if (held < claimed)
            layout.cutLengths.append({pos, quint32(held)});
        const QByteArray id = header.first(4);
        if (id == "fmt " && layout.fmt.isEmpty())
            layout.fmt = read(pos + kChunkHeaderSize, std::min<qint64>(held, 40));
        if (id == "data") {
            layout.dataSize = held;
            pos += kChunkHeaderSize + held;
            break; // SDL reads no further once it has the data
        }
        pos += kChunkHeaderSize + claimed + (claimed & 1);
    }
    layout.end = std::min(pos, file.size());
    return layout;
}

} // namespace

WaveSound loadWave(const SdlAudio &sdl, const QString &fileName)
{
    const std::optional<RegularFile> file = RegularFile::open(fileName);
    if (!file)
        fail(fileName, QStringLiteral("は開けません"));
    if (file->size() == 0)
        fail(fileName, QStringLiteral("は空です"));
    const FileLayout layout = walkChunks(*file, fileName);
    const double soundBytes = layout.dataSize.value_or(0) * decodedSizeFactor(layout.fmt);
    if (soundBytes > kMaxSoundBytes || layout.end > kMaxSoundBytes)
        fail(fileName, QStringLiteral("は大きすぎます: 音が 64 MiB を超えます"));

    WaveSound sound{{}, {nullptr, {sdl.FreeWAV}}, 0};
    try {
        QByteArray bytes = readOrFail(*file, fileName, 0, layout.end);
        for (const auto &[headerPos, length] : layout.cutLengths) {
            if (headerPos + kChunkHeaderSize <= bytes.size())
                qToLittleEndian(length, bytes.data() + headerPos + 4);
        }
        Uint8 *samples = nullptr;
        sdl.ClearError();
        SDL_RWops *memory = sdl.RWFromConstMem(bytes.constData(), int(bytes.size()));
        if (!sdl.LoadWAV_RW(memory, 1, &sound.format, &samples, &sound.length))
            fail(fileName, QStringLiteral("は再生できる WAVE ファイルではありません: ") + sdl.errorText());
        sound.samples.reset(samples);
    } catch (const std::bad_alloc &) {
        fail(fileName, QStringLiteral("を読むためのメモリが足りません"));
    }
    if (sound.format.channels > kMaxChannels)
        fail(fileName, QStringLiteral("は %1 チャンネルです: 再生できるのは %2 チャンネルまでです")
                           .arg(sound.format.channels).arg(kMaxChannels));
    return sound;
}

} // namespace media
