// Shaders, images, material textures and fonts for the OpenGL renderer.
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/backends/gl_internal.h"
#include "engine/core/log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine::gl {

// [SECTION] Shaders

namespace {

GLuint CompileStage(const char* name, GLenum stage, const char* body) {
    const char* header =
        epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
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

std::string EncodePng(const ImageRgba& image) {
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
        },
        &out, image.width, image.height, 4, image.pixels.data(), image.width * 4);
    return out;
}

// [SECTION] Material textures

void TextureCache::Init() {
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void TextureCache::Shutdown() {
    for (auto& [address, entry] : textures_) {
        if (entry.id != white_) glDeleteTextures(1, &entry.id);
    }
    textures_.clear();
    if (white_) glDeleteTextures(1, &white_);
    white_ = 0;
}

GLuint TextureCache::Get(const std::string& address) {
    if (address.empty()) return white_;
    if (auto it = textures_.find(address); it != textures_.end()) {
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

void TextureCache::ReleaseUnused() {
    std::erase_if(textures_, [this](const auto& item) {
        const Entry& e = item.second;
        if (e.lastUsed == frame_) return false;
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

}  // namespace

FontLibrary::FontLibrary() = default;
FontLibrary::~FontLibrary() {
    Shutdown();
}

std::string FontLibrary::DefaultDirectory() {
    return CATWALK_FONT_DIR;
}

bool FontLibrary::Init(const std::string& directory) {
    if (ready_) return true;
    regularPath_ = directory + "/" + kRegularFontFile;
    boldPath_ = directory + "/" + kBoldFontFile;
    std::string missing;
    for (const std::string* path : {&regularPath_, &boldPath_}) {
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
    Key key{std::clamp(pixelSize, 4, 256), bold};
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string& path = bold ? boldPath_ : regularPath_;
    TTF_Font* font = TTF_OpenFont(path.c_str(), key.size);
    if (!font) LogError("Text: could not open '", path, "': ", TTF_GetError());
    fonts_[key] = font;
    return font;
}

FontLibrary::Metrics FontLibrary::FontMetrics(void* font) const {
    Metrics m;
    if (!font) return m;
    m.ascent = static_cast<float>(TTF_FontAscent(AsFont(font)));
    m.descent = static_cast<float>(TTF_FontDescent(AsFont(font)));
    m.lineSkip = static_cast<float>(TTF_FontLineSkip(AsFont(font)));
    m.height = static_cast<float>(TTF_FontHeight(AsFont(font)));
    return m;
}

float FontLibrary::Advance(void* font, uint32_t codepoint) const {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (!font ||
        TTF_GlyphMetrics32(AsFont(font), codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0) {
        return 0;
    }
    return static_cast<float>(advance);
}

float FontLibrary::Kerning(void* font, uint32_t previous, uint32_t codepoint) const {
    if (!font || !previous) return 0;
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(AsFont(font), previous, codepoint));
}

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
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        bool truncated = extra > 0 && i + extra >= text.size();
        if (extra < 0 || truncated) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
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
