// The wardrobe-sized UI stress case shared by the benchmarks: a scroll list of 200 icon cards in
// a six-column grid, ten rows (60 cards) inside the viewport, half the cards carrying a price
// label, and a header with a title; 100 labels in all. Build it inside a scene builder.
#pragma once

#include <string>

#include "engine/ui/ui.h"

namespace bench {

inline constexpr int kWardrobeCards = 200;
inline constexpr int kWardrobeColumns = 6;

// The icon address of card `i` ("Icons/icon_017.png"); the render bench writes these files.
inline std::string WardrobeIconAddress(int i) {
    std::string n = std::to_string(i);
    return "Icons/icon_" + std::string(3 - n.size(), '0') + n + ".png";
}

struct WardrobeUi {
    engine::Canvas* canvas = nullptr;
    engine::ScrollRect* scroll = nullptr;
    engine::Text* title = nullptr;
    engine::Text* firstLabel = nullptr;
};

inline WardrobeUi BuildWardrobeUi() {
    using namespace engine;
    WardrobeUi ui;
    ui.canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    Transform* root = &ui.canvas->transform();

    UINode* header = CreateUINode("Header", root, {1080, 300});
    header->transform().localPosition = {0, 800, 0};
    header->gameObject().AddComponent<Image>()->color = {0.9f, 0.5f, 0.7f, 1};
    UINode* titleNode = CreateUINode("Title", &header->transform(), {1000, 200});
    ui.title = titleNode->gameObject().AddComponent<Text>();
    ui.title->text = "Wardrobe: pick the look that wins the crown tonight";
    ui.title->fontSize = 64;

    // 6 columns of 170 + 10 spacing fill the width; rows of 140 + 10 show ten rows in 1500.
    UINode* viewport = CreateUINode("Viewport", root, {1080, 1500});
    viewport->transform().localPosition = {0, -150, 0};
    ui.scroll = viewport->gameObject().AddComponent<ScrollRect>();
    UINode* content = CreateUINode("Content", &viewport->transform(), {1080, 1500});
    content->pivot = {0.5f, 1};
    auto* grid = content->gameObject().AddComponent<GridLayoutGroup>();
    grid->cellSize = {170, 140};
    grid->spacing = {10, 10};
    grid->columns = kWardrobeColumns;
    grid->fitContent = true;
    ui.scroll->content = &content->gameObject();

    for (int i = 0; i < kWardrobeCards; ++i) {
        UINode* card = CreateUINode("Card" + std::to_string(i), &content->transform());
        auto* frame = card->gameObject().AddComponent<Image>();
        frame->color = {1, 0.95f, 0.9f, 1};
        card->gameObject().AddComponent<Button>();
        UINode* icon = CreateUINode("Icon", &card->transform(), {110, 110});
        icon->transform().localPosition = {0, 10, 0};
        icon->gameObject().AddComponent<Image>()->sprite = WardrobeIconAddress(i);
        if (i % 2 == 0 && i < 2 * 99) {
            UINode* price = CreateUINode("Price", &card->transform(), {160, 40});
            price->transform().localPosition = {0, -45, 0};
            auto* label = price->gameObject().AddComponent<Text>();
            label->text = std::to_string(100 + i * 5) + " rubies, limited";
            label->fontSize = 26;
            label->color = {0.2f, 0.1f, 0.3f, 1};
            if (!ui.firstLabel) ui.firstLabel = label;
        }
    }
    return ui;
}

}  // namespace bench
