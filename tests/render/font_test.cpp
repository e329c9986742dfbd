// The UI font: read from the files the game ships, by path, never looked up among the system's
// fonts; without them the game says so in one line and draws no text.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backends/gl_internal.h"
#include "engine/core/log.h"

namespace engine::gl {
namespace {

namespace fs = std::filesystem;

// How much ink a glyph's bitmap holds: the sum of its coverage.
long Ink(const ImageRgba& glyph) {
    long ink = 0;
    for (size_t i = 3; i < glyph.pixels.size(); i += 4)
        ink += glyph.pixels[i];
    return ink;
}

TEST(FontLibraryTest, DrawsBothWeightsFromTheShippedFiles) {
    FontLibrary fonts;
    ASSERT_TRUE(fonts.Init());
    void* regular = fonts.Font(48, false);
    void* bold = fonts.Font(48, true);
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(bold, nullptr);
    float offsetX = 0;
    ImageRgba regularA = fonts.RenderGlyph(regular, 'A', offsetX);
    ImageRgba boldA = fonts.RenderGlyph(bold, 'A', offsetX);
    EXPECT_GT(Ink(regularA), 0);
    // The bold face is a face of its own, with heavier strokes.
    EXPECT_GT(Ink(boldA), Ink(regularA) * 6 / 5);
    EXPECT_GT(fonts.Advance(regular, 'A'), 0);
}

TEST(FontLibraryTest, MissingFontFilesAreNamedInOneLineAndNoTextIsDrawn) {
    struct Case {
        const char* what;
        std::vector<std::string> present;  // copied from the shipped folder
        std::vector<std::string> missing;
    };
    const Case cases[] = {
        {"an empty folder", {}, {"Comfortaa-Regular.ttf", "Comfortaa-Bold.ttf"}},
        {"only the regular face", {"Comfortaa-Regular.ttf"}, {"Comfortaa-Bold.ttf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char pattern[] = "/tmp/catwalk-fonts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string dir = pattern;
        for (const std::string& file : c.present)
            fs::copy_file(FontLibrary::DefaultDirectory() + "/" + file, dir + "/" + file);

        LogCapture log;
        FontLibrary fonts;
        EXPECT_FALSE(fonts.Init(dir));
        EXPECT_FALSE(fonts.ready());
        EXPECT_EQ(fonts.Font(48, false), nullptr);
        std::vector<LogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        for (const std::string& file : c.missing)
            EXPECT_NE(lines[0].text.find(dir + "/" + file), std::string::npos) << lines[0].text;
        for (const std::string& file : c.present)
            EXPECT_EQ(lines[0].text.find(file), std::string::npos) << lines[0].text;
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace engine::gl
