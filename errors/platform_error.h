// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The errors that the platform layer raises inside a handler: a text that is no integer, a
// picture or a sound that cannot be loaded. Each ends the handler that made the call; the window
// shows its message in the error box (nothing of ours catches them earlier). Plain C++, so that
// the drill engine can raise them too. Messages are UTF-8.

#include <stdexcept>
#include <string>

class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string &message) : std::runtime_error(message), m_message(message) {}
    // The message exactly as raised: what() is a C string, cut at the first NUL of a cell's text.
    const std::string &message() const { return m_message; }

private:
    std::string m_message;
};

// The text of an answer cell is not an integer.
class EConvertError : public PlatformError {
    using PlatformError::PlatformError;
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
