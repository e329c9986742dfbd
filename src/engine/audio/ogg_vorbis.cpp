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

// Decodes the whole stream at load: clips are short effects and music loops, and the mixer
// then gets the same 16-bit samples whatever the file type.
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
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          int(bytes.size()), &channels, &rate, &decoded);
    if (frames < 0) {
        error = "the Vorbis stream cannot be decoded (damaged, cut short or not Vorbis)";
        return nullptr;
    }
    std::unique_ptr<short, decltype(&std::free)> owned(decoded, &std::free);
    if (channels != 1 && channels != 2) {
        error = Str("unsupported channel count ", channels, "; mono and stereo are read");
        return nullptr;
    }
    if (frames == 0) {
        error = "the file holds no samples";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->samples.assign(decoded, decoded + size_t(frames) * size_t(channels));
    clip->channels = channels;
    clip->sampleRate = rate;
    return clip;
}

}  // namespace engine
