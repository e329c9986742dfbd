// Ogg Vorbis decoding for AudioClip, by the stb decoder the project already depends on. It has a
// file of its own because the decoder's implementation compiles into it: no other file of the
// project may include <stb/stb_vorbis.h> without STB_VORBIS_HEADER_ONLY.
#include <climits>
#include <cstdlib>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/str.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

namespace engine {

namespace {

using Decoder = std::unique_ptr<stb_vorbis, decltype(&stb_vorbis_close)>;

Decoder OpenDecoder(std::string_view bytes) {
    int error = 0;
    return {stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   int(bytes.size()), &error, nullptr),
            &stb_vorbis_close};
}

}  // namespace

// A short clip is decoded at load, a frame at a time, and keeps its samples, so the mixer gets
// the same 16-bit samples whatever the file type. A clip longer than kStreamSeconds is streamed
// and not decoded here: its length is the granule position of its last page, which is the
// number of frames decoding it gives (the shipped music is checked for it). A file whose last
// page states no length is decoded to find out, its samples dropped once it runs past
// kStreamSeconds.
std::shared_ptr<AudioClip> AudioClip::FromOgg(std::string name, std::string_view bytes,
                                              std::string& error) {
    if (bytes.size() < 4 || bytes.substr(0, 4) != "OggS") {
        error = "not an Ogg file (no OggS header)";
        return nullptr;
    }
    if (bytes.size() > size_t(INT_MAX)) {
        error = "the file is too large to decode";
        return nullptr;
    }
    Decoder decoder = OpenDecoder(bytes);
    if (!decoder) {
        error = "the Vorbis stream cannot be decoded (damaged, cut short or not Vorbis)";
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(decoder.get());
    const int channels = info.channels;
    if (channels != 1 && channels != 2) {
        error = Str("unsupported channel count ", channels, "; mono and stereo are read");
        return nullptr;
    }
    const auto streamAfter = int64_t(kStreamSeconds * info.sample_rate);
    // The stated length; 0 when the last page states none.
    int64_t frames = stb_vorbis_stream_length_in_samples(decoder.get());
    std::vector<int16_t> samples;
    if (frames <= streamAfter) {
        frames = 0;
        // A Vorbis frame holds at most 4096 samples a channel.
        std::vector<short> frame(size_t(channels) * 4096);
        for (;;) {
            int n = stb_vorbis_get_frame_short_interleaved(decoder.get(), channels, frame.data(),
                                                           int(frame.size()));
            if (n == 0) break;
            frames += n;
            if (frames <= streamAfter) {
                samples.insert(samples.end(), frame.begin(),
                               frame.begin() + ptrdiff_t(n) * channels);
            } else if (!samples.empty()) {
                samples = {};
            }
        }
    }
    if (frames == 0) {
        error = "the file holds no samples";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->sampleRate = int(info.sample_rate);
    if (frames <= streamAfter) {
        clip->samples = std::move(samples);
    } else {
        clip->encoded.assign(bytes);
        clip->streamedFrames = frames;
    }
    return clip;
}

std::vector<int16_t> AudioClip::DecodeSamples() const {
    if (!streamed()) return samples;
    int decodedChannels = 0, rate = 0;
    short* decoded = nullptr;
    int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(encoded.data()),
                                          int(encoded.size()), &decodedChannels, &rate, &decoded);
    std::unique_ptr<short, decltype(&std::free)> owned(decoded, &std::free);
    if (frames <= 0) return {};
    return {decoded, decoded + size_t(frames) * size_t(decodedChannels)};
}

}  // namespace engine
