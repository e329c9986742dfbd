// Pictures from content: PNG (and JPEG) files decoded to 8-bit RGBA on the CPU, for the
// renderer's textures and sprites and for the content check. The size a file's header claims is
// checked before any pixel memory is taken, so a damaged or hostile file costs a bounded decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The largest side of a picture. Art for a 1080 x 1920 canvas needs 2048 at most; 4096 is what
// every GLES 3 and WebGL 2 device the game aims at can upload, and it caps one decoded picture
// at 64 MB of RGBA.
inline constexpr int kMaxImageSide = 4096;
// The largest picture file: a real one of 4096 x 4096 compresses well under this.
inline constexpr size_t kMaxImageFileBytes = size_t(64) << 20;

struct ImageRgba {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom
};

// The width and height a PNG's header (the signature, then the IHDR chunk) gives. False, with
// `error` saying what is wrong, when the bytes are empty, do not start as a PNG, end inside the
// header, carry a damaged or malformed header, or claim a side of 0 or above kMaxImageSide.
bool ReadPngSize(std::string_view bytes, int& width, int& height, std::string* error = nullptr);

// Decodes a PNG or JPEG to RGBA. Empty (no pixels), with `error` saying why, when its header is
// wrong (see ReadPngSize; a JPEG's size is bounded the same way) or its data does not decode.
ImageRgba DecodeImage(std::string_view bytes, std::string* error = nullptr);

// Reads and decodes the picture at a content address (confined as Assets::Resolve does). Empty,
// with one line logged naming the address and the reason, when it cannot be used.
ImageRgba LoadImage(std::string_view address);

}  // namespace engine
