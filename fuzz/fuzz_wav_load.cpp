// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: the reward sound's loader (media::loadWave) on arbitrary bytes as a whole file:
// our walk of the WAVE chunks, the cutting of lengths to the file, the size and channel limits,
// then SDL's decoder on the bytes we hand it. The input is written to a memory file and loaded by
// its /proc/self/fd name, so the loader opens, measures and reads it as it does maru1.wav.
// Every input must end in samples the player can queue (a rate, 1 to 8 channels, a sample size,
// every byte readable) or in the loader's EMCIDeviceError naming the file; anything else is a
// crash. SDL may hand back a last frame that is cut short (a PCM file whose block size does not
// fit its channels); SDL's queue takes that, so it is no fault.
//
// No audio device is opened: opening and closing one per input cost most of the time and
// tested SDL's device code, not the file.

#include "errors/platform_error.h"
#include "media/sdl_audio.h"
#include "media/wave_file.h"

#include <QString>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char *what, const std::string &detail = {})
{
    std::fprintf(stderr, "fuzz_wav_load: %s %s\n", what, detail.c_str());
    std::abort();
}

// One memory file for the whole run, rewritten for each input.
struct MemoryFile {
    int descriptor = -1;
    QString name;
};

const MemoryFile &memoryFile()
{
    static const MemoryFile file = [] {
        MemoryFile created;
        created.descriptor = ::memfd_create("fuzz-wav", MFD_CLOEXEC);
        if (created.descriptor < 0)
            fail("no memory file:", std::to_string(errno));
        created.name = QStringLiteral("/proc/self/fd/%1").arg(created.descriptor);
        return created;
    }();
    return file;
}

void write(const MemoryFile &file, const std::uint8_t *data, std::size_t size)
{
    if (::ftruncate(file.descriptor, 0) != 0)
        fail("the memory file cannot be emptied:", std::to_string(errno));
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(file.descriptor, data + done, size - done, off_t(done));
        if (written <= 0)
            fail("the memory file cannot be written:", std::to_string(errno));
        done += std::size_t(written);
    }
}

const media::SdlAudio &sdl()
{
    static const media::SdlAudio *functions = [] {
        QString whyNot;
        const media::SdlAudio *loaded = media::sdlAudio(&whyNot);
        if (!loaded)
            fail("SDL cannot be loaded:", whyNot.toStdString());
        return loaded;
    }();
    return *functions;
}

void checkSamples(const media::WaveSound &sound)
{
    const SDL_AudioSpec &spec = sound.format;
    if (spec.freq <= 0 || spec.channels == 0)
        fail("samples without a rate or a channel");
    if (spec.channels > media::kMaxChannels)
        fail("samples of more channels than the player plays:", std::to_string(spec.channels));
    if (SDL_AUDIO_BITSIZE(spec.format) == 0)
        fail("samples of no size");
    if (sound.length > 0 && !sound.samples)
        fail("a length without samples");
    // Read every byte here, where AddressSanitizer watches: SDL itself is not instrumented.
    unsigned sum = 0;
    for (std::uint32_t i = 0; i < sound.length; ++i)
        sum += sound.samples.get()[i];
    volatile unsigned keep = sum;
    (void)keep;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const MemoryFile &file = memoryFile();
    write(file, data, size);
    try {
        checkSamples(media::loadWave(sdl(), file.name));
    } catch (const EMCIDeviceError &error) {
        const std::string named = QStringLiteral("サウンドファイル %1 ").arg(file.name).toStdString();
        if (!error.message().starts_with(named))
            fail("a refusal that does not name the file:", error.message());
    } catch (const std::exception &error) {
        fail("unexpected exception:", error.what());
    } catch (...) {
        fail("unexpected exception of unknown type");
    }
    return 0;
}
