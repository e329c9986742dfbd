// The wardrobe-sized UI stress case (bench/wardrobe_ui.h) drawn through the GL renderer: the UI
// pass's CPU work per frame and how often the atlas has to empty a page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/backends/gl_renderer.h"
#include "engine/backends/sdl_platform.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "wardrobe_ui.h"

using namespace engine;

namespace {

// A PNG of `w` x `h` RGBA pixels in stored (uncompressed) deflate blocks: enough to give the
// bench real pictures of any size without an encoder library.
std::string StoredPng(int w, int h, const std::vector<uint8_t>& rgba) {
    auto crc = [](const std::string& bytes) {
        uint32_t c = 0xffffffffu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
        }
        return c ^ 0xffffffffu;
    };
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc(type + data));
    };
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.append(reinterpret_cast<const char*>(&rgba[static_cast<size_t>(y) * w * 4]),
                   static_cast<size_t>(w) * 4);
    }
    std::string z = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t at = 0; at < raw.size(); at += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xff));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xff));
        z.push_back(static_cast<char>((~n >> 8) & 0xff));
        z.append(raw, at, n);
    }
    z += be32((b << 16) | a);
    std::string ihdr = be32(static_cast<uint32_t>(w)) + be32(static_cast<uint32_t>(h)) +
                       std::string{8, 6, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", z) +
           chunk("IEND", "");
}

// The wardrobe with 200 distinct 160 x 160 icons, in a content root of its own: all of them
// together do not fit one 2048 x 2048 page, the 60 on screen do.
struct WardrobeScene {
    engine::testing::TempDir content;
    engine::testing::Harness harness;
    SdlPlatform platform;
    GlRenderer renderer;
    bench::WardrobeUi ui;
    bool ready = false;

    WardrobeScene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::filesystem::create_directories(content.path() + "/Icons");
        constexpr int kIcon = 160;
        for (int i = 0; i < bench::kWardrobeCards; ++i) {
            std::vector<uint8_t> rgba(static_cast<size_t>(kIcon) * kIcon * 4);
            for (size_t p = 0; p < rgba.size(); p += 4) {
                rgba[p] = static_cast<uint8_t>(i * 37);
                rgba[p + 1] = static_cast<uint8_t>(i * 91 + p / 640);
                rgba[p + 2] = static_cast<uint8_t>(255 - i);
                rgba[p + 3] = 255;
            }
            std::ofstream(content.path() + "/" + bench::WardrobeIconAddress(i), std::ios::binary)
                << StoredPng(kIcon, kIcon, rgba);
        }
        Assets::SetContentRoot(content.path());
        WindowOptions options;
        options.vsync = false;
        if (!platform.Init(options) || !renderer.Init(nullptr)) return;
        harness.Boot([this](Scene&) { ui = bench::BuildWardrobeUi(); });
        harness.Step();
        renderer.RenderFrame();  // loads the visible icons, fills the glyph atlas
        renderer.Finish();
        ready = true;
    }
    ~WardrobeScene() {
        renderer.Shutdown();
        platform.Shutdown();
        Assets::SetContentRoot(CATWALK_CONTENT_DIR);
    }
};

// Submitting wardrobe frames (the UI pass's CPU work: shaping text, packing the atlas, building
// vertices). Arg 0: nothing changes; arg 1: the list scrolls 60 units a frame, down to the end
// and back, so every icon comes and goes. atlasEvictions counts pages emptied per frame.
void BM_UiWardrobeFrame(benchmark::State& state) {
    WardrobeScene scene;
    if (!scene.ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    bool scrolling = state.range(0) != 0;
    int frame = 0;
    double evictions = 0;
    for (auto _ : state) {
        if (scrolling) {
            ++frame;
            scene.ui.scroll->ScrollBy({0, (frame / 60) % 2 == 0 ? 60.0f : -60.0f});
        }
        scene.renderer.RenderFrame();
        evictions += scene.renderer.stats().atlasEvictions;
        state.PauseTiming();
        scene.renderer.Finish();
        state.ResumeTiming();
    }
    const RenderStats& stats = scene.renderer.stats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["uiQuads"] = stats.uiQuads;
    state.counters["atlasEvictions"] =
        benchmark::Counter(evictions, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UiWardrobeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
