// The pictures the game shows: every picture a catalogue names, and the card icon of every item
// a topic offers, is there, decodes, is real art (not a tiny one-colour stand-in) and is no
// bigger than what shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/image.h"

namespace {

// The largest side each kind of picture may have, by its folder: cards show at about 160
// pixels on a 540 x 960 screen, topic images and map popups across most of one; a rank tag shows
// at its own size over a contestant, as wide as its title.
struct PictureKind {
    std::string_view folder;
    int maxSide;
};
constexpr PictureKind kKinds[] = {
    {"Sprites/Items/", 160},  {"Sprites/Models/", 160}, {"Sprites/Effects/", 160},
    {"Sprites/Anims/", 160},  {"Sprites/Daily/", 160},  {"Sprites/NameTag/", 400},
    {"Sprites/Topics/", 320}, {"Sprites/Maps/", 320},   {"Sprites/Reactions/", 512}};
constexpr int kMinSide = 24;

void CollectPictures(const nlohmann::json& value, std::set<std::string>& out) {
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        if (s.rfind("Sprites/", 0) == 0 && s.size() > 4 && s.ends_with(".png")) out.insert(s);
    } else if (value.is_structured()) {
        for (const auto& item : value)
            CollectPictures(item, out);
    }
}

std::optional<nlohmann::json> ReadCatalogue(const std::string& name) {
    std::optional<std::string> text =
        engine::Assets::LoadSettingsText("Catalogue/" + name + ".json");
    if (!text) return std::nullopt;
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

// Every picture the catalogues name, and "Sprites/Items/<name>.png" for every topic item.
std::set<std::string> ShownPictures() {
    std::set<std::string> pictures;
    for (const char* name : {"Topics", "Maps", "Models", "Customize", "Reactions", "QueenEvent",
                             "Achievements", "DailyReward", "OnlineReward"}) {
        std::optional<nlohmann::json> doc = ReadCatalogue(name);
        EXPECT_TRUE(doc) << "Catalogue/" << name << ".json";
        if (doc) CollectPictures(*doc, pictures);
    }
    if (std::optional<nlohmann::json> topics = ReadCatalogue("Topics")) {
        for (const auto& topic : topics->value("topics", nlohmann::json::array())) {
            for (const auto& round : topic.value("topicItem", nlohmann::json::array())) {
                for (const auto& path : round.value("itemPath", nlohmann::json::array())) {
                    std::string address = path.get<std::string>();
                    std::string stem = address.substr(address.find_last_of('/') + 1);
                    pictures.insert("Sprites/Items/" + stem.substr(0, stem.find('.')) + ".png");
                }
            }
        }
    }
    return pictures;
}

TEST(ShippedPictures, EveryPictureShownIsRealArtSizedForWhereItShows) {
    std::set<std::string> pictures = ShownPictures();
    // Items of 30 topics, 30 models, 24 effects, reactions, tags, topic and map pictures.
    EXPECT_GT(pictures.size(), 800u);
    std::set<std::string> kinds;
    for (const std::string& address : pictures) {
        SCOPED_TRACE(address);
        auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const PictureKind& k) {
            return address.rfind(k.folder, 0) == 0;
        });
        engine::ImageRgba image = engine::LoadImage(address);
        ASSERT_FALSE(image.pixels.empty());
        EXPECT_GE(std::min(image.width, image.height), kMinSide);
        if (kind != std::end(kKinds)) {
            kinds.insert(std::string(kind->folder));
            EXPECT_LE(std::max(image.width, image.height), kind->maxSide);
        }
        // A stand-in is one colour; art has shading and edges.
        std::set<uint32_t> colours;
        for (size_t i = 0; i < image.pixels.size() && colours.size() < 8; i += 4) {
            colours.insert(static_cast<uint32_t>(image.pixels[i]) |
                           static_cast<uint32_t>(image.pixels[i + 1]) << 8 |
                           static_cast<uint32_t>(image.pixels[i + 2]) << 16 |
                           static_cast<uint32_t>(image.pixels[i + 3]) << 24);
        }
        EXPECT_GE(colours.size(), 8u);
    }
    EXPECT_EQ(kinds.size(), std::size(kKinds));
}

// Every model's face material shows a picture of its own (eyes, brows, blush and smile) on the
// figure's face band: an opaque picture large enough to read close up, whose edges are the
// model's skin colour, so that the band does not show on the head.
TEST(ShippedPictures, EveryModelsFaceIsAPictureInItsOwnSkinColour) {
    std::optional<nlohmann::json> models = ReadCatalogue("Models");
    ASSERT_TRUE(models);
    auto readColour = [](const std::string& material, std::string& texture) {
        std::optional<std::string> text = engine::Assets::LoadSettingsText(material);
        EXPECT_TRUE(text) << material;
        nlohmann::json doc = nlohmann::json::parse(text.value_or("{}"), nullptr, false);
        texture = doc.value("texture", "");
        std::vector<float> rgb = doc.value("color", std::vector<float>{});
        return rgb.size() >= 3 ? std::vector<float>(rgb.begin(), rgb.begin() + 3) : rgb;
    };
    int faces = 0;
    for (const auto& model : models->value("modelData", nlohmann::json::array())) {
        const std::string faceMat = model.value("emotionMat", "");
        SCOPED_TRACE(faceMat);
        std::string texture, none;
        readColour(faceMat, texture);
        const std::vector<float> skin = readColour(model.value("skinMat", ""), none);
        ASSERT_EQ(skin.size(), 3u);
        ASSERT_FALSE(texture.empty());
        engine::ImageRgba image = engine::LoadImage(texture);
        ASSERT_GE(std::min(image.width, image.height), 128);
        int dark = 0;
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            ASSERT_EQ(image.pixels[i + 3], 255) << "at texel " << i / 4;
            if (image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2] < 120) ++dark;
        }
        EXPECT_GT(dark, image.width * image.height / 200) << "no eyes";
        const int w = image.width, h = image.height;
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, 0}}) {
            const uint8_t* p = &image.pixels[size_t(y * w + x) * 4];
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k] / 255.0f, skin[size_t(k)], 2.5f / 255) << x << ", " << y;
        }
        ++faces;
    }
    EXPECT_GE(faces, 30);
}

}  // namespace
