// The picture renderer: the matte cut from a shot drawn over black and over white, the indexed
// PNG files it writes, and an item card rendered offscreen from a prefab of a fixture content
// folder by the game's own renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/icon_render.h"
#include "app/picture.h"
#include "engine/assets/assets.h"
#include "engine/assets/image.h"
#include "engine/backends/gl_renderer.h"

namespace {

// A file that cannot be opened gives an empty string and raises no error; the card test reads that
// as "no picture was written".
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Takes straight colour and stores it multiplied by alpha: red 1 at alpha 0.5 is kept as 0.5. The
// PNG test divides by alpha again before it compares.
void SetPixel(app::Picture& p, int x, int y, float r, float g, float b, float a) {
    float* px = p.at(x, y);
    px[0] = r * a, px[1] = g * a, px[2] = b * a, px[3] = a;
}

TEST(Picture, MatteGivesCoverageAndPremultipliedColourFromTwoBackgrounds) {
    // Three pixels of red: fully covered, half covered, not there.
    engine::FrameImage black{3, 1, {255, 0, 0, 255, 128, 0, 0, 255, 0, 0, 0, 255}};
    // What the shape leaves uncovered lets white through, so coverage is 1 - (white - black) /
    // 255. For the middle pixel's green that is 1 - (128 - 0) / 255, about 0.5; its red over
    // black, 128 / 255, is already the premultiplied colour.
    engine::FrameImage white{3, 1, {255, 0, 0, 255, 255, 128, 128, 255, 255, 255, 255, 255}};
    app::Picture p = app::Matte(black, white);
    ASSERT_EQ(p.width, 3);
    EXPECT_NEAR(p.at(0, 0)[3], 1.0f, 0.01f);
    EXPECT_NEAR(p.at(0, 0)[0], 1.0f, 0.01f);
    EXPECT_NEAR(p.at(1, 0)[3], 0.5f, 0.01f);
    EXPECT_NEAR(p.at(1, 0)[0], 0.5f, 0.01f);
    EXPECT_NEAR(p.at(1, 0)[1], 0.0f, 0.01f);
    EXPECT_NEAR(p.at(2, 0)[3], 0.0f, 0.01f);
}

TEST(Picture, IndexedPngKeepsAFewColoursExactlyAndManyClosely) {
    struct Case {
        const char* name;
        bool gradient;
        int tolerance;  // largest channel error after decoding, of 255
    };
    for (const Case& c : {Case{"three colours", false, 0}, Case{"a gradient", true, 20}}) {
        SCOPED_TRACE(c.name);
        app::Picture p(64, 32);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                // The gradient has 64 x 32 = 2048 different colours, more than the 256 a PNG
                // palette can hold, so some error is allowed. The other case sets four opaque
                // colours and leaves x 0 to 8 as constructed; it must come back exactly.
                if (c.gradient)
                    SetPixel(p, x, y, x / 63.0f, y / 31.0f, 0.5f, 0.25f + 0.75f * y / 31.0f);
                else if (x > 8)
                    SetPixel(p, x, y, x < 30 ? 1.0f : 0.2f, 0.4f, y < 16 ? 0.9f : 0.1f, 1.0f);
            }
        }
        std::string png = app::EncodePng(p, 64);
        ASSERT_GT(png.size(), 26u);
        // In a PNG the colour type follows 8 signature bytes, 8 of chunk length and type, 8 of
        // size and one of bit depth, which puts it at index 25. Type 3 means a palette.
        EXPECT_EQ(png[25], 3) << "an indexed file";
        engine::ImageRgba image = engine::DecodeImage(png);
        ASSERT_EQ(image.width, 64);
        ASSERT_EQ(image.height, 32);
        int worst = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const float* want = p.at(x, y);
                const uint8_t* got = &image.pixels[(static_cast<size_t>(y) * 64 + x) * 4];
                float a = want[3];
                int alpha = static_cast<int>(std::lround(a * 255));
                worst = std::max(worst, std::abs(got[3] - alpha));
                // A fully transparent pixel has no colour to compare, and the division by alpha
                // below would be by zero.
                if (a <= 0) continue;
                for (int ch = 0; ch < 3; ++ch)
                    worst = std::max(
                        worst,
                        std::abs(got[ch] - static_cast<int>(std::lround(want[ch] / a * 255))));
            }
        }
        EXPECT_LE(worst, c.tolerance);
        EXPECT_EQ(app::EncodePng(p, 64), png) << "the same bytes every time";
    }
}

TEST(RenderPictures, AnItemCardShowsTheItemOnARoundedCard) {
    std::filesystem::path root = std::filesystem::path(CATWALK_TEST_OUTPUT) / "picture_content";
    // A picture left by an earlier run would otherwise be read below as this run's result.
    std::filesystem::remove_all(root);
    WriteText(root / "Catalogue/Topics.json",
              R"({"topics": [{"topicName": "Test", "topicItem": [
                   {"whatIsItem": 6, "itemPath": ["Hat/test_hat.prefab"]}]}]})");
    WriteText(root / "Hat/test_hat.prefab",
              R"({"name": "test_hat", "children": [{"name": "crown", "components": [
                   {"type": "MeshRenderer", "mesh": {"shape": "Sphere", "radius": 0.12},
                    "material": {"color": [0.9, 0.1, 0.15, 1]}}]}]})");
    engine::Assets::SetContentRoot(root.string());
    // Set before the renderer starts, because SDL reads the driver's name when its video side is
    // initialised.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    int status = app::RunRenderPictures("items");
    // The tests after this one read the shipped content.
    engine::Assets::SetContentRoot(CATWALK_CONTENT_DIR);
    std::string png = ReadBytes((root / "Sprites/Items/test_hat.png").string());
    // Skipping takes all three: a failed run, no picture and the variable set. A run that fails
    // after writing its picture still reaches the assertion below.
    if (status != 0 && png.empty() && std::getenv("CATWALK_SKIP_GL_TESTS"))
        GTEST_SKIP() << "no OpenGL context can be created on this machine";
    ASSERT_EQ(status, 0);
    engine::ImageRgba card = engine::DecodeImage(png);
    ASSERT_EQ(card.width, 128);
    ASSERT_EQ(card.height, 128);
    // Gives the four RGBA bytes of a pixel. The row length of 128 is fixed here, so the size
    // assertions above must come first.
    auto pixel = [&card](int x, int y) {
        return &card.pixels[(static_cast<size_t>(y) * 128 + x) * 4];
    };
    EXPECT_EQ(pixel(0, 0)[3], 0) << "the corners are cut round";
    EXPECT_EQ(pixel(64, 3)[3], 255) << "the card's edge is solid";
    EXPECT_GT(pixel(64, 3)[0], 180) << "and light";
    // The sphere fills the card's middle, lit red.
    const uint8_t* middle = pixel(64, 64);
    EXPECT_GT(middle[0], middle[1] + 60);
    EXPECT_GT(middle[0], middle[2] + 60);
}

}  // namespace
