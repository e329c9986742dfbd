// Accessibility of a drawn screen, read from its UI tree and its frame, for the screenshot tests:
// every text a player sees stands out from the pixels behind it (contrast at least 4.5:1,
// measured as the web's guidelines measure it) and every control a player can tap is at least
// 48 px across on a 540 x 960 screen (96 canvas units). What is not in sight is not measured:
// off the canvas, scrolled out of its list, or with its middle under a later-drawn opaque picture
// or the dimmed backdrop of a popup (a tinted picture that takes the taps), behind which the
// screen is out of play. A small control inside a big one counts as part of it. Each problem
// names the node by its path.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/backends/gl_renderer.h"
#include "engine/core/object.h"
#include "engine/core/str.h"
#include "engine/ui/ui.h"

namespace accessibility {

inline constexpr float kMinContrast = 4.5f;
// 48 px at 540 x 960, in canvas units (1080 x 1920).
inline constexpr float kMinTapUnits = 48 * engine::kCanvasWidth / 540;

// Relative luminance of an sRGB colour.
inline float Luminance(engine::Color c) {
    auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

inline float Contrast(float a, float b) {
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

namespace detail {

struct Seen {
    engine::GameObject* node;
    engine::Rect rect;  // canvas units
    int order;          // draw order
};

inline std::string PathOf(engine::GameObject& node) {
    std::string path = node.name;
    for (engine::Transform* t = node.transform().parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

// Walks the live canvases in draw order, collecting the texts, the controls and the pictures
// that may cover them; a node under a CanvasGroup that hides it is left out with its children.
inline void Walk(engine::GameObject& node, std::vector<Seen>& texts, std::vector<Seen>& controls,
                 std::vector<Seen>& covers, int& order) {
    if (!node.activeInHierarchy()) return;
    if (auto* group = node.GetComponent<engine::CanvasGroup>(); group && group->alpha <= 0.01f)
        return;
    engine::Rect rect = engine::WorldRect(node);
    bool drawn = rect.size().x > 0.5f && rect.size().y > 0.5f;
    if (drawn) {
        ++order;
        if (auto* text = node.GetComponent<engine::Text>();
            text && text->enabled() && !text->text.empty() && text->color.a > 0.1f)
            texts.push_back({&node, rect, order});
        if (auto* image = node.GetComponent<engine::Image>();
            image && image->enabled() &&
            (image->color.a > 0.9f || (image->raycastTarget && image->color.a > 0.2f)))
            covers.push_back({&node, rect, order});
        if (auto* control = node.GetComponent<engine::Selectable>();
            control && control->IsInteractable())
            controls.push_back({&node, rect, order});
    }
    for (engine::Transform* child : node.transform().children())
        Walk(child->gameObject(), texts, controls, covers, order);
}

// True when `seen` is not in sight: its middle is off the canvas (a panel slid away, which a
// wide window would otherwise show beside the canvas), outside the list that scrolls it, or
// under a picture drawn after it.
inline bool Covered(const Seen& seen, const std::vector<Seen>& covers) {
    engine::Vec2 middle = seen.rect.center();
    if (!engine::Rect{{0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight}}.Contains(middle))
        return true;
    for (engine::Transform* t = seen.node->transform().parent(); t; t = t->parent()) {
        if (t->gameObject().GetComponent<engine::ScrollRect>() &&
            !engine::WorldRect(t->gameObject()).Contains(middle))
            return true;
    }
    for (const Seen& cover : covers)
        if (cover.order > seen.order && cover.rect.Contains(seen.rect.center())) return true;
    return false;
}

}  // namespace detail

// Every problem of the screen in `frame` (drawn at Screen::width x Screen::height from the live
// canvases), one line each: "Home/Title: text contrast 3.1:1 < 4.5:1".
inline std::vector<std::string> Problems(const engine::FrameImage& frame) {
    std::vector<detail::Seen> texts, controls, covers;
    int order = 0;
    for (engine::Canvas* canvas : engine::Canvas::All()) {
        // A canvas inside another one is walked in its own turn.
        for (engine::Transform* child : canvas->transform().children())
            if (!child->gameObject().GetComponent<engine::Canvas>())
                detail::Walk(child->gameObject(), texts, controls, covers, order);
    }
    std::vector<std::string> problems;
    for (const detail::Seen& seen : texts) {
        if (detail::Covered(seen, covers)) continue;
        engine::Vec2 lo = engine::Canvas::CanvasToScreen(seen.rect.min);
        engine::Vec2 hi = engine::Canvas::CanvasToScreen(seen.rect.max);
        int x0 = std::max(0, int(lo.x)), y0 = std::max(0, int(lo.y));
        int x1 = std::min(frame.width, int(hi.x)), y1 = std::min(frame.height, int(hi.y));
        if (x1 - x0 < 2 || y1 - y0 < 2) continue;
        // What lies behind the letters: the box's pixels away from the text's own colour. The
        // quarter of them farthest from it in luminance is the ground (lighter for dark text,
        // darker for light text), whether the letters fill the lesser part of the box or, in a
        // tight badge with a rim of the letters' colour, most of it.
        const float ink = Luminance(seen.node->GetComponent<engine::Text>()->color);
        std::vector<float> behind;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                behind.push_back(Luminance(frame.PixelAt(x, y)));
        std::sort(behind.begin(), behind.end());
        const float darker = behind[behind.size() / 4];
        const float lighter = behind[behind.size() - 1 - behind.size() / 4];
        float background = std::abs(darker - ink) > std::abs(lighter - ink) ? darker : lighter;
        float contrast = Contrast(ink, background);
        if (contrast < kMinContrast)
            problems.push_back(engine::Str(detail::PathOf(*seen.node), ": text contrast ",
                                           std::round(contrast * 10) / 10, ":1 < 4.5:1"));
    }
    auto bigEnough = [](const detail::Seen& control) {
        return std::min(control.rect.size().x, control.rect.size().y) >= kMinTapUnits - 0.5f;
    };
    // A small control inside a control big enough to tap is one target: a tap that misses the
    // small one lands on the one around it (a native ad's headline on the ad, which both open).
    auto insideBigControl = [&](const detail::Seen& small) {
        for (const detail::Seen& outer : controls)
            if (outer.node != small.node && bigEnough(outer) &&
                small.node->transform().IsChildOf(outer.node->transform()))
                return true;
        return false;
    };
    for (const detail::Seen& seen : controls) {
        if (detail::Covered(seen, covers) || insideBigControl(seen)) continue;
        engine::Vec2 size = seen.rect.size();
        if (!bigEnough(seen))
            problems.push_back(engine::Str(detail::PathOf(*seen.node), ": tap target ",
                                           std::round(size.x / 2), " x ", std::round(size.y / 2),
                                           " px at 540 x 960 < 48 px"));
    }
    return problems;
}

// Fails the running test with every problem of the screen just saved as `picture`.
inline void ExpectAccessible(const engine::FrameImage& frame, const std::string& picture) {
    for (const std::string& problem : Problems(frame))
        ADD_FAILURE() << picture << ": " << problem;
}

}  // namespace accessibility
