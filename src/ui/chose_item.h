// The item card of a choosing round: a button on the card panel that shows one outfit item.
// It only shows state; the item stations decide when a card is selected, when its ad marks
// (the watch-an-ad look and the tap area that asks for the ad) are shown, and when the card asks
// whether to play the ad.
#pragma once

#include <vector>

#include "engine/core/object.h"

class ChoseItem : public engine::Component {
  public:
    // Nodes shown while this card is the selected one.
    std::vector<engine::Ref<engine::GameObject>> itemSelected;
    // The watch-an-ad marker, its tap area and the question "watch the ad?"; any may be absent.
    engine::Ref<engine::GameObject> adsIcon;
    engine::Ref<engine::GameObject> adsClaimArea;
    engine::Ref<engine::GameObject> adsConfirm;

    // Child names BindMarks looks for on the card node.
    static constexpr const char* kSelectedNode = "Selected";
    static constexpr const char* kAdIconNode = "AdIcon";
    static constexpr const char* kAdAreaNode = "AdArea";
    static constexpr const char* kAdConfirmNode = "AdConfirm";

    // Binds the marks of the card's own node: every direct child named "Selected", and the
    // children "AdIcon", "AdArea" and "AdConfirm" when present.
    void BindMarks();

    // Shows the selection marks and hides the ad marks: a card 3 unlocked once in a round is
    // picked again without an ad.
    void YouAreSelected();
    // Hides the selection marks.
    void YouAreUnSelected();
    // Shows or hides the ad icon and the ad tap area (each only if present); either way the
    // question goes.
    void ControlAdsItem(bool state);
    // Shows or hides the question on the card that asks before its ad plays.
    void ShowAdConfirm(bool shown);
};
