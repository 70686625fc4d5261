// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: the reward sound's load path on arbitrary bytes. The bytes are written to a file
// that one long-lived player opens by name, as the window's player does at every end of a drill.
// Every input must end playing (or with the audio output's failure recorded) or in the device
// error with a text; anything else is a crash.

#include "errors/platform_error.h"
#include "media/sound_player.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "fuzz_wav_load: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// The folder of the sound file and the player, removed and closed when the fuzzer exits.
struct Scratch {
    QTemporaryDir folder;
    media::SoundPlayer player;
};

Scratch &scratch()
{
    static Scratch instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0); // silent, but a real device with its own thread
    scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    media::SoundPlayer &player = scratch().player;
    const QString path = scratch().folder.filePath(QStringLiteral("maru1.wav"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fail("cannot write the scratch file", path);
    file.close();

    try {
        player.play(path);
        if (!player.isOpen() && player.lastError().isEmpty())
            fail("neither playing nor a recorded failure of the output");
    } catch (const EMCIDeviceError &error) {
        if (error.message().empty())
            fail("device error without a text");
        if (player.isOpen())
            fail("device error with a device left open");
    } catch (const std::exception &error) {
        fail("unexpected exception:", QString::fromLocal8Bit(error.what()));
    } catch (...) {
        fail("unexpected exception of unknown type");
    }
    return 0;
}
