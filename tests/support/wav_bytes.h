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

// A RIFF WAVE file of 16-bit mono PCM samples at the given rate.
inline QByteArray monoWav16(const QByteArray &pcm, quint32 sampleRate)
{
    QByteArray wav("RIFF");
    appendLE32(wav, quint32(36 + pcm.size()));
    wav += "WAVEfmt ";
    appendLE32(wav, 16);
    appendLE16(wav, 1); // PCM
    appendLE16(wav, 1); // mono
    appendLE32(wav, sampleRate);
    appendLE32(wav, sampleRate * 2);
    appendLE16(wav, 2);
    appendLE16(wav, 16);
    wav += "data";
    appendLE32(wav, quint32(pcm.size()));
    return wav + pcm;
}
