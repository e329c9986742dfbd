/*
 * Finds a card's marks by child name and switches them on and off; until BindMarks has filled the
 * fields, the other methods have nothing to switch.
 */
#include "ui/chose_item.h"

#include <string_view>

void ChoseItem::BindMarks() {
    // Emptied first so that binding again leaves no duplicates or old nodes.
    itemSelected.clear();
    adsIcon.Reset();
    adsClaimArea.Reset();
    adsConfirm.Reset();
    for (engine::Transform* child : transform().children()) {
        engine::GameObject& node = child->gameObject();
        std::string_view name = node.name;
        if (name == kSelectedNode) {
            itemSelected.emplace_back(&node);
        } else if (name == kAdIconNode) {
            adsIcon = &node;
        } else if (name == kAdAreaNode) {
            adsClaimArea = &node;
        } else if (name == kAdConfirmNode) {
            adsConfirm = &node;
        }
    }
}

void ChoseItem::YouAreSelected() {
    for (auto& mark : itemSelected) {
        if (mark) mark->SetActive(true);
    }
    ControlAdsItem(false);
}

void ChoseItem::YouAreUnSelected() {
    for (auto& mark : itemSelected) {
        if (mark) mark->SetActive(false);
    }
}

void ChoseItem::ControlAdsItem(bool state) {
    if (adsIcon) adsIcon->SetActive(state);
    if (adsClaimArea) adsClaimArea->SetActive(state);
    // Runs for true as well, so ShowAdConfirm(true) has to come after this call or YouAreSelected.
    ShowAdConfirm(false);
}

void ChoseItem::ShowAdConfirm(bool shown) {
    if (adsConfirm) adsConfirm->SetActive(shown);
}
