// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The errors that the platform layer raises inside a handler. Each ends the handler that made the
// call; the application shows its message in the error box (nothing of ours catches them earlier).

#include <QString>

#include <stdexcept>

class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    // The message exactly as raised: what() is a C string, cut at the first NUL of a cell's text.
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The picture file is no bitmap we can read, or its extension selects no reader.
class EInvalidGraphic : public PlatformError {
    using PlatformError::PlatformError;
};

// A file cannot be opened for reading.
class EFOpenError : public PlatformError {
    using PlatformError::PlatformError;
};

// A file ends before the data it must hold.
class EReadError : public PlatformError {
    using PlatformError::PlatformError;
};

// The sound device cannot open the sound.
class EMCIDeviceError : public PlatformError {
    using PlatformError::PlatformError;
};
