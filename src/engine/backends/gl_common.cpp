// Shaders, images, material textures and fonts for the OpenGL renderer.
#include <SDL2/SDL_ttf.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/backends/gl_internal.h"
#include "engine/core/log.h"

namespace engine::gl {

// [SECTION] Shaders

namespace {

// Returns 0 after logging when compilation fails; otherwise the caller owns the shader. The name
// serves only the log.
GLuint CompileStage(const char* name, GLenum stage, const char* body) {
    // GLSL wants the version line first, so it is supplied here and bodies must not carry their
    // own. ES has no default float precision in fragment shaders, hence the extra line.
    const char* header =
        IsDesktopGl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
    const char* sources[] = {header, body};
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        LogError("Shader '", name, "' (", stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                 ") did not compile: ", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Both stages are compiled before either is checked, so one run logs the errors of both. Returns 0
// on failure with nothing left allocated; otherwise the caller owns the program.
GLuint BuildProgram(const char* name, const char* vertexBody, const char* fragmentBody) {
    GLuint vs = CompileStage(name, GL_VERTEX_SHADER, vertexBody);
    GLuint fs = CompileStage(name, GL_FRAGMENT_SHADER, fragmentBody);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The shaders are still attached, so GL only marks them here and frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        LogError("Shader '", name, "' did not link: ", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// [SECTION] Images

namespace {

// PNG numbers are big-endian.
void PutU32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}

// Writes a PNG chunk: data length, four-letter type, data, checksum. The length counts the data
// alone, while the checksum covers type and data but not the length.
void AppendChunk(std::string& out, const char* type, const uint8_t* data, size_t size) {
    uint8_t head[8];
    PutU32(head, static_cast<uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    out.append(reinterpret_cast<const char*>(head), 8);
    out.append(reinterpret_cast<const char*>(data), size);
    uint8_t crc[4];
    // The inner call starts the checksum with the type and the outer one continues it over the
    // data. The data pointer must not be null even for size 0, because zlib's crc32 then returns
    // its starting value and forgets the type.
    PutU32(crc, static_cast<uint32_t>(crc32(crc32(0, head + 4, 4), data, static_cast<uInt>(size))));
    out.append(reinterpret_cast<const char*>(crc), 4);
}

// The filter of each row is the one whose bytes are smallest as signed numbers, the usual
// guess at what compresses best.
void FilterRow(const uint8_t* row, const uint8_t* above, size_t bytes, uint8_t* best,
               uint8_t* trial) {
    // Picks whichever of left, above and upper left is nearest to left + above - upper left. For
    // 10, 20 and 12 the target is 18, the distances are 8, 2 and 6, and the result is 20. Ties go
    // to left, then above, as decoders expect.
    auto paeth = [](int a, int b, int c) {
        int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    };
    // Negative means no filter has been tried yet, so the first one is accepted whatever it costs.
    long bestCost = -1;
    for (uint8_t filter = 0; filter < 5; ++filter) {
        trial[0] = filter;
        long cost = 0;
        for (size_t i = 0; i < bytes; ++i) {
            // Neighbours are 4 bytes back, the same channel of the previous pixel. Those outside
            // the image count as 0, as PNG defines.
            int a = i >= 4 ? row[i - 4] : 0, b = above ? above[i] : 0;
            int c = i >= 4 && above ? above[i - 4] : 0;
            int predicted = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? paeth(a, b, c)
                                          : 0;
            // The difference wraps modulo 256 and a decoder adds it back the same way. With 100
            // here and 98 to the left, filter 1 stores 2.
            auto v = static_cast<uint8_t>(row[i] - predicted);
            trial[i + 1] = v;
            // The byte's size as a signed number: 250 stands for -6 and costs 6.
            cost += v < 128 ? v : 256 - v;
        }
        // Strictly less, so a tie keeps the lower filter number. Both buffers need one byte more
        // than the row, for the filter number in front.
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            std::memcpy(best, trial, bytes + 1);
        }
    }
}

}  // namespace

// Rows are filtered and deflated one at a time into IDAT chunks, so encoding holds two rows
// and the compressor's state, not a second copy of the image.
std::string EncodePng(const ImageRgba& image) {
    // A pixel buffer larger than needed is accepted; a short or empty one gives an empty string.
    // Widening to size_t first keeps the product out of int arithmetic.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4)
        return {};
    std::string out("\x89PNG\r\n\x1a\n", 8);
    const auto w = static_cast<uint32_t>(image.width), h = static_cast<uint32_t>(image.height);
    uint8_t header[13] = {};
    PutU32(header, w);
    PutU32(header + 4, h);
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    // The last three header bytes stay 0: deflate compression, the standard row filters and no
    // interlacing.
    AppendChunk(out, "IHDR", header, sizeof header);

    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return {};
    const size_t bytes = static_cast<size_t>(w) * 4;
    // The chunk buffer sets the largest IDAT written, 65536 bytes. A decoder joins the IDAT data
    // into one stream, so chunks may end in the middle of a row.
    std::vector<uint8_t> filtered(bytes + 1), trial(bytes + 1), chunk(size_t(64) << 10);
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    bool ok = true;
    for (uint32_t y = 0; y < h && ok; ++y) {
        const uint8_t* row = &image.pixels[y * bytes];
        // The row above is taken from the untouched image, not from filtered output, since
        // prediction works on the original bytes.
        FilterRow(row, y ? row - bytes : nullptr, bytes, filtered.data(), trial.data());
        z.next_in = filtered.data();
        z.avail_in = static_cast<uInt>(filtered.size());
        // One row may fill the output several times, or not at all while zlib buffers it. Emptying
        // a full buffer at once means each deflate call has room to write.
        while (ok && z.avail_in > 0) {
            ok = deflate(&z, Z_NO_FLUSH) != Z_STREAM_ERROR;
            if (z.avail_out == 0) {
                AppendChunk(out, "IDAT", chunk.data(), chunk.size());
                z.next_out = chunk.data();
                z.avail_out = static_cast<uInt>(chunk.size());
            }
        }
    }
    // With all rows handed over, Z_FINISH is repeated until zlib reports the end of the stream. A
    // full buffer is written out each time, and a partly filled one only at the end.
    int status = Z_OK;
    while (ok && status != Z_STREAM_END) {
        status = deflate(&z, Z_FINISH);
        ok = status != Z_STREAM_ERROR;
        size_t filled = chunk.size() - z.avail_out;
        if (filled && (z.avail_out == 0 || status == Z_STREAM_END)) {
            AppendChunk(out, "IDAT", chunk.data(), filled);
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
        }
    }
    // Reached after success and failure alike, so the compressor's memory is released before the
    // result is decided.
    deflateEnd(&z);
    if (!ok) return {};
    const uint8_t none[1] = {};
    AppendChunk(out, "IEND", none, 0);
    return out;
}

// [SECTION] Material textures

void TextureCache::Init() {
    // A single opaque white texel leaves a colour unchanged when multiplied by it, so untextured
    // materials can use the same sampling path.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void TextureCache::Shutdown() {
    for (auto& [address, entry] : textures_) {
        // Failed loads share the white texture's id, so it is skipped here and deleted once below.
        if (entry.id != white_) glDeleteTextures(1, &entry.id);
    }
    textures_.clear();
    if (white_) glDeleteTextures(1, &white_);
    white_ = 0;
}

// Returns the texture for an address, loading it on first request. The cache keeps ownership, so
// callers must not delete the id, and a later ReleaseUnused may free it.
GLuint TextureCache::Get(const std::string& address) {
    if (address.empty()) return white_;
    if (auto it = textures_.find(address); it != textures_.end()) {
        // Marks the entry as used in the current frame, which is what saves it from ReleaseUnused.
        it->second.lastUsed = frame_;
        return it->second.id;
    }
    ImageRgba image = LoadImage(address);
    GLuint id = white_;
    if (!image.pixels.empty()) {
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.pixels.data());
        // The minifying filter set below reads mipmaps, so the texture would be incomplete without
        // them.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // A missing image is remembered as white, so it is reported once.
    textures_.emplace(address, Entry{id, frame_});
    return id;
}

// Drops each entry whose last Get was not in the current frame, so it belongs after the frame's
// lookups. A texture dropped here is loaded again on its next Get.
void TextureCache::ReleaseUnused() {
    std::erase_if(textures_, [this](const auto& item) {
        const Entry& e = item.second;
        if (e.lastUsed == frame_) return false;
        // An entry standing for a missing image is forgotten too, but the white texture itself
        // must survive for the others.
        if (e.id != white_) glDeleteTextures(1, &e.id);
        return true;
    });
}

// [SECTION] Fonts

namespace {

// The game's one typeface, a rounded one, in the two weights the UI uses.
constexpr const char* kRegularFontFile = "Comfortaa-Regular.ttf";
constexpr const char* kBoldFontFile = "Comfortaa-Bold.ttf";

TTF_Font* AsFont(void* font) {
    return static_cast<TTF_Font*>(font);
}

// A function-local static, so it is ready even when another static initializer asks for it.
std::string& FontDirectory() {
    static std::string directory = CATWALK_FONT_DIR;
    return directory;
}

}  // namespace

void FontLibrary::SetDefaultDirectory(std::string directory) {
    // Libraries already initialized keep the paths they built in Init.
    FontDirectory() = std::move(directory);
}

FontLibrary::FontLibrary() = default;
FontLibrary::~FontLibrary() {
    Shutdown();
}

std::string FontLibrary::DefaultDirectory() {
    return FontDirectory();
}

bool FontLibrary::Init(const std::string& directory) {
    // A repeated call succeeds without looking at its directory; changing fonts takes a Shutdown
    // first.
    if (ready_) return true;
    regularPath_ = directory + "/" + kRegularFontFile;
    boldPath_ = directory + "/" + kBoldFontFile;
    std::string missing;
    // Both files are checked before SDL_ttf starts, so a single log line names everything missing.
    // The library then stays not ready and Font returns null, which the other methods accept.
    for (const std::string* path : {&regularPath_, &boldPath_}) {
        // Passing an error code makes the file check return false on a filesystem error instead of
        // throwing.
        std::error_code error;
        if (!std::filesystem::is_regular_file(*path, error))
            missing += (missing.empty() ? "" : ", ") + *path;
    }
    if (!missing.empty()) {
        LogError("Text: no font file at ", missing,
                 " (the build copies the game's font from Debian's fonts-comfortaa); text is not "
                 "drawn");
        return false;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        LogError("Text: SDL_ttf did not start: ", TTF_GetError());
        return false;
    }
    ttfStarted_ = true;
    ready_ = true;
    return true;
}

// Fonts are closed before TTF_Quit, since they depend on the library it ends. Pointers that Font
// handed out are invalid afterwards.
void FontLibrary::Shutdown() {
    for (auto& [key, font] : fonts_) {
        if (font) TTF_CloseFont(AsFont(font));
    }
    fonts_.clear();
    if (ttfStarted_) TTF_Quit();
    ttfStarted_ = false;
    ready_ = false;
}

void* FontLibrary::Font(int pixelSize, bool bold) {
    if (!ready_) return nullptr;
    // Sizes are clamped before the lookup, so requests for 1 and 4 share one entry, as do 300 and
    // 256.
    Key key{std::clamp(pixelSize, 4, 256), bold};
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string& path = bold ? boldPath_ : regularPath_;
    TTF_Font* font = TTF_OpenFont(path.c_str(), key.size);
    if (!font) LogError("Text: could not open '", path, "': ", TTF_GetError());
    // A failed open is stored as null, so later requests for that size and weight return at once
    // and do not log again.
    fonts_[key] = font;
    return font;
}

FontLibrary::Metrics FontLibrary::FontMetrics(void* font) const {
    Metrics m;
    if (!font) return m;
    m.ascent = static_cast<float>(TTF_FontAscent(AsFont(font)));
    // SDL_ttf gives the descent as a negative number, below the baseline, and the sign is kept.
    m.descent = static_cast<float>(TTF_FontDescent(AsFont(font)));
    m.lineSkip = static_cast<float>(TTF_FontLineSkip(AsFont(font)));
    m.height = static_cast<float>(TTF_FontHeight(AsFont(font)));
    return m;
}

float FontLibrary::Advance(void* font, uint32_t codepoint) const {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    // A null font or a glyph without metrics advances by 0, so layout can go on without a special
    // case.
    if (!font ||
        TTF_GlyphMetrics32(AsFont(font), codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0) {
        return 0;
    }
    return static_cast<float>(advance);
}

float FontLibrary::Kerning(void* font, uint32_t previous, uint32_t codepoint) const {
    // A previous codepoint of 0 means there is no glyph before this one, as at the start of a
    // line.
    if (!font || !previous) return 0;
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(AsFont(font), previous, codepoint));
}

// Returns white pixels with the glyph's coverage as alpha. An empty image means no font, no
// metrics or a failed render, and the offset is then 0.
ImageRgba FontLibrary::RenderGlyph(void* font, uint32_t codepoint, float& offsetX) const {
    ImageRgba image;
    offsetX = 0;
    if (!font) return image;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(AsFont(font), codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0) {
        return image;
    }
    SDL_Surface* rendered =
        TTF_RenderGlyph32_Blended(AsFont(font), codepoint, SDL_Color{255, 255, 255, 255});
    if (!rendered) return image;
    // Converted so that on little-endian machines the bytes run red, green, blue, alpha and byte 3
    // of each pixel is the coverage. The first surface is freed whether or not this succeeds.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return image;
    // The bitmap starts at the pen, or left of it for glyphs that reach back.
    offsetX = static_cast<float>(std::min(minx, 0));
    image.width = surface->w;
    image.height = surface->h;
    image.pixels.resize(static_cast<size_t>(surface->w) * surface->h * 4);
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        // Surface rows are pitch bytes apart and may be padded, while the output is packed at 4
        // bytes per pixel.
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        uint8_t* out = image.pixels.data() + static_cast<size_t>(y) * surface->w * 4;
        for (int x = 0; x < surface->w; ++x) {
            // Coverage only: colour comes from the UI item.
            out[x * 4 + 0] = 255;
            out[x * 4 + 1] = 255;
            out[x * 4 + 2] = 255;
            out[x * 4 + 3] = row[x * 4 + 3];
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return image;
}

std::vector<uint32_t> DecodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    // Each step consumes at least one byte per codepoint, so the byte count is enough room.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow: 110 one, 1110 two, 11110 three. A
        // stray continuation byte gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        bool truncated = extra > 0 && i + extra >= text.size();
        if (extra < 0 || truncated) {
            // U+FFFD replaces one byte only and decoding resumes at the next, so a bad lead byte
            // does not swallow valid text after it.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload: 5 bits for one extra byte, 4 for two, 3 for three. For C3
        // A9 that is 3, and the loop makes it 3 * 64 + 0x29 = 0xE9.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
            // Each following byte must begin with bits 10; otherwise the sequence is broken off
            // and handled as a bad lead byte.
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace engine::gl
