/*
 * Turns PNG or JPEG bytes into RGBA pixels with stb_image, whose implementation is built here.
 * DecodeImage bounds the file size, then reads the header, and for a PNG walks the chunks too,
 * before the decoder is asked for pixels. Each check passes its reason up through an optional
 * error string, and a failed decode leaves the image empty. LoadImage adds the file side: it
 * resolves the address, reads the bytes, decodes them and logs the reason if no pixels came out.
 */
#include "engine/assets/image.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/platform/platform.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_FAILURE_USERMSG
// stb_image expands this at global scope, so the constant needs its namespace and image.h must be
// included first.
#define STBI_MAX_DIMENSIONS engine::kMaxImageSide
#include <stb_image.h>

namespace engine {

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
// Signature, IHDR length and type, 13 bytes of IHDR data, its CRC.
constexpr size_t kPngHeaderBytes = 8 + 8 + 13 + 4;

// Returns false so that a bool check can report and leave in one statement; a null `error` drops
// the reason.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// The caller must make sure that at + 4 bytes exist. Going through unsigned char keeps bytes above
// 0x7f from sign-extending into the higher ones. Bytes 00 00 01 00 give 256.
uint32_t BigEndian32(std::string_view bytes, size_t at) {
    auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The CRC-32 PNG chunks carry, over the chunk's type and data.
uint32_t Crc32(std::string_view bytes) {
    uint32_t crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        // One round per bit, lowest first: 0u - (crc & 1u) is all ones when the bit is set and
        // zero otherwise, so the polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// True for the bit depths PNG allows with `colourType`.
bool IsPngPixelFormat(int bitDepth, int colourType) {
    switch (colourType) {
        case 0:  // grey
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 ||
                   bitDepth == 16;
        case 3:  // palette
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
        case 2:  // RGB
        case 4:  // grey and alpha
        case 6:  // RGBA
            return bitDepth == 8 || bitDepth == 16;
        default:
            return false;
    }
}

// The 64-bit parameters hold any unsigned 32-bit PNG side as it is; as an int, a huge one could
// turn negative.
bool CheckSize(int64_t width, int64_t height, std::string* error) {
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        return Fail(error,
                    Str("the header claims ", width, " x ", height,
                        " pixels; pictures are 1 x 1 to ", kMaxImageSide, " x ", kMaxImageSide));
    }
    return true;
}

// Walks the chunks after the signature: each must be named in letters and fit in the file, and
// the last be IEND. The decoder would take a cut-off file for one with unknown chunks.
bool CheckPngChunks(std::string_view bytes, std::string* error) {
    size_t at = kPngSignature.size();
    // A chunk takes 12 bytes besides its data: length, type and CRC, 4 each. `at` never passes the
    // end, so the subtraction cannot wrap.
    while (bytes.size() - at >= 12) {
        const uint32_t length = BigEndian32(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        if (!std::all_of(type.begin(), type.end(),
                         [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) {
            return Fail(error, Str("damaged: no PNG chunk starts at byte ", at));
        }
        // Compared by subtraction, because adding a length near 4 GB to `at` could overflow a
        // 32-bit size_t. An IHDR at 8 with length 13 moves `at` to 33.
        if (length > bytes.size() - at - 12) {
            return Fail(error, Str("truncated: the file ends inside its ", type, " chunk"));
        }
        if (type == "IEND") return true;
        at += 12 + size_t(length);
    }
    return Fail(error, "truncated: the file ends before the PNG's closing IEND chunk");
}

bool LooksLikeJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && bytes.substr(0, 3) == "\xff\xd8\xff";
}

}  // namespace

bool ReadPngSize(std::string_view bytes, int& width, int& height, std::string* error) {
    if (bytes.empty()) return Fail(error, "empty file, not a PNG picture");
    // Only as much of the signature as the file holds is compared, so a file cut off after 3
    // correct bytes is reported as truncated below, not as another format.
    if (bytes.substr(0, kPngSignature.size()) != kPngSignature.substr(0, bytes.size())) {
        return Fail(error, "not a PNG picture: the file does not start with the PNG signature");
    }
    if (bytes.size() < kPngHeaderBytes) {
        return Fail(error, Str("truncated: the file ends inside the PNG header, after ",
                               bytes.size(), " bytes"));
    }
    if (BigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") {
        return Fail(error, "the PNG header chunk (IHDR) is missing or malformed");
    }
    // The checksum covers the type (4 bytes) and the data (13), from byte 12 up to the stored CRC
    // at 29.
    if (Crc32(bytes.substr(12, 17)) != BigEndian32(bytes, 29)) {
        return Fail(error, "the PNG header is damaged: its checksum does not match");
    }
    const int bitDepth = static_cast<unsigned char>(bytes[24]);
    const int colourType = static_cast<unsigned char>(bytes[25]);
    if (!IsPngPixelFormat(bitDepth, colourType)) {
        return Fail(error, Str("bit depth ", bitDepth, " with colour type ", colourType,
                               " is not a PNG pixel format"));
    }
    if (bytes[26] != 0 || bytes[27] != 0 || static_cast<unsigned char>(bytes[28]) > 1) {
        return Fail(error, "unknown PNG compression, filter or interlace method");
    }
    const uint32_t w = BigEndian32(bytes, 16), h = BigEndian32(bytes, 20);
    // The outputs are written only after this last check, so a failure leaves the caller's values
    // untouched.
    if (!CheckSize(w, h, error)) return false;
    width = int(w);
    height = int(h);
    return true;
}

ImageRgba DecodeImage(std::string_view bytes, std::string* error) {
    ImageRgba image;
    int width = 0, height = 0, channels = 0;
    // Must come before the cast to int below: the limit, 67108864, fits an int, while a larger
    // size might not.
    if (bytes.size() > kMaxImageFileBytes) {
        Fail(error, Str("is larger than ", kMaxImageFileBytes, " bytes"));
        return image;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    if (LooksLikeJpeg(bytes)) {
        if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
            Fail(error, Str("not a readable JPEG picture: ", stbi_failure_reason()));
            return image;
        }
        if (!CheckSize(width, height, error)) return image;
    } else if (!ReadPngSize(bytes, width, height, error) || !CheckPngChunks(bytes, error)) {
        return image;
    }
    int w = 0, h = 0;
    // The final 4 asks for RGBA whatever the file stores; `channels` receives the file's own
    // count.
    stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
    if (!pixels) {
        Fail(error, Str("the picture does not decode: ", stbi_failure_reason()));
        return image;
    }
    if (w == width && h == height) {
        image.width = w;
        image.height = h;
        image.pixels.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    } else {
        Fail(error, "the picture decodes to another size than its header gives");
    }
    stbi_image_free(pixels);
    return image;
}

ImageRgba LoadImage(std::string_view address) {
    auto path = Assets::Resolve(address);
    if (!path) return {};  // Resolve logged why
    std::string why;
    std::optional<std::string> bytes = ReadFile(*path, kMaxImageFileBytes, &why);
    ImageRgba image;
    if (bytes) image = DecodeImage(*bytes, &why);
    // One test covers a failed read and a failed decode, since a decoded picture has at least one
    // pixel.
    if (image.pixels.empty()) LogError("Image '", address, "' cannot be used: ", why);
    return image;
}

}  // namespace engine
