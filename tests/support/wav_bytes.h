// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Little-endian writing, and WAVE files made by the tests themselves.

#include <QByteArray>
#include <QtEndian>

inline void appendLE32(QByteArray &bytes, quint32 value)
{
    value = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&value), 4);
}

inline void appendLE16(QByteArray &bytes, quint16 value)
{
    value = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&value), 2);
}

// The headers of a WAVE file of any format, fitting or not, whose data chunk claims dataBytes;
// the samples are for the caller to append.
inline QByteArray waveHeaders(quint16 formatCode, quint16 channels, quint16 bits, quint16 blockAlign,
                              quint32 dataBytes, const QByteArray &formatExtra = {}, quint32 sampleRate = 8000)
{
    QByteArray fmt;
    appendLE16(fmt, formatCode);
    appendLE16(fmt, channels);
    appendLE32(fmt, sampleRate);
    appendLE32(fmt, sampleRate * blockAlign);
    appendLE16(fmt, blockAlign);
    appendLE16(fmt, bits);
    fmt += formatExtra;
    QByteArray wav("RIFF");
    appendLE32(wav, quint32(4 + 8 + fmt.size() + 8) + dataBytes);
    wav += "WAVEfmt ";
    appendLE32(wav, quint32(fmt.size()));
    wav += fmt + "data";
    appendLE32(wav, dataBytes);
    return wav;
}

// A RIFF WAVE file of 16-bit mono PCM samples at the given rate.
inline QByteArray monoWav16(const QByteArray &pcm, quint32 sampleRate)
{
    return waveHeaders(1, 1, 16, 2, quint32(pcm.size()), {}, sampleRate) + pcm;
}
