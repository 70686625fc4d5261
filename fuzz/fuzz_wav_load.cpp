// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: SDL's WAVE loader, which reads the reward sound, on arbitrary bytes from memory.
// Every input must end in samples the player can queue (a rate, channels, a sample size, every
// byte readable) or in a refusal with SDL's reason; anything else is a crash. SDL may hand back
// a last frame that is cut short (a PCM file whose block size does not fit its channels); SDL's
// queue takes that, so it is no fault.
//
// No audio device is opened: opening and closing one per input cost most of the time and
// tested SDL's device code, not the file. Inputs whose data chunk claims more bytes than the
// input holds are skipped: SDL allocates the claimed size before reading (up to 4 GiB, which
// under AddressSanitizer costs seconds per input), and the player refuses such files anyway.

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

[[noreturn]] void fail(const char *what, const char *detail = "")
{
    std::fprintf(stderr, "fuzz_wav_load: %s %s\n", what, detail);
    std::abort();
}

std::uint32_t littleEndian32(const std::uint8_t *bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
}

bool hasTag(std::span<const std::uint8_t> bytes, std::uint64_t at, const char *tag)
{
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// Walks the chunks as SDL does (after "RIFF", size, "WAVE", or after a bare "WAVE"; each chunk
// padded to an even length) to the first data chunk, and tells whether that claims more bytes
// than follow its header.
bool dataChunkClaimsTooMuch(std::span<const std::uint8_t> bytes)
{
    std::uint64_t at;
    if (hasTag(bytes, 0, "RIFF") && hasTag(bytes, 8, "WAVE"))
        at = 12;
    else if (hasTag(bytes, 0, "WAVE"))
        at = 4;
    else
        return false;
    while (at + 8 <= bytes.size()) {
        const std::uint64_t length = littleEndian32(bytes.data() + at + 4);
        const std::uint64_t body = at + 8;
        if (hasTag(bytes, at, "data"))
            return length > bytes.size() - body;
        at = body + length + (length & 1);
    }
    return false;
}

void checkSamples(const SDL_AudioSpec &spec, const std::uint8_t *samples, std::uint32_t length)
{
    if (spec.freq <= 0 || spec.channels == 0)
        fail("samples without a rate or a channel");
    if (SDL_AUDIO_BITSIZE(spec.format) == 0)
        fail("samples of no size");
    if (length > 0 && !samples)
        fail("a length without samples");
    // Read every byte here, where AddressSanitizer watches: SDL itself is not instrumented.
    unsigned sum = 0;
    for (std::uint32_t i = 0; i < length; ++i)
        sum += samples[i];
    volatile unsigned keep = sum;
    (void)keep;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > SDL_MAX_SINT32 || dataChunkClaimsTooMuch({data, size}))
        return -1; // not worth keeping in the corpus

    SDL_ClearError();
    SDL_RWops *source = SDL_RWFromConstMem(data, int(size));
    if (!source) {
        if (size > 0)
            fail("SDL could not read from memory:", SDL_GetError());
        return 0; // SDL reads no empty memory; the player's empty file is refused as no WAVE
    }
    SDL_AudioSpec spec{};
    Uint8 *samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(source, 1, &spec, &samples, &length)) {
        if (*SDL_GetError() == '\0')
            fail("a refused sound without SDL's reason");
        return 0;
    }
    checkSamples(spec, samples, length);
    SDL_FreeWAV(samples);
    return 0;
}
