/*
 * Shows the home panel's parts as the level asks and sends its taps on. BindLayout finds the nodes
 * and hooks the buttons, AddEntry collects the reward entries, and GetData then supplies the level
 * and gives each live entry the profile. Because the hooks are made before the level is known, the
 * hint and panel buttons look up their targets at tap time and do nothing while these are empty.
 */
#include "ui/home_screen.h"

#include "engine/core/str.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "records/user_data.h"
#include "ui/layout_nodes.h"
#include "ui/settings_panel.h"
#include "zelk/ads/ads_manager.h"

using engine::GameObject;
using engine::Text;
using ui_nodes::Node;
using ui_nodes::NodeComponent;
using ui_nodes::OnTap;
using ui_nodes::OnTapLevel;
using ui_nodes::SetActive;
namespace tween = engine::tween;

// [SECTION] Binding

void HomeScreen::BindLayout(GameObject& root) {
    engine::Ref<HomeScreen> self(this);
    uiHome = Node(root, "Home");
    battleCount = NodeComponent<Text>(root, "Home/Battle");
    tapToPlayTmp = Node(root, "Home/TapToPlay");
    fingerAnim = Node(root, "Home/StartButton/Finger");
    suggestCustomizeUI = Node(root, "Home/SuggestCustomize");
    btnRemoveAds = Node(root, "Home/RemoveAdsButton");

    OnTapLevel(root, "Home/StartButton", this, &GamePlayActions::StartGame);
    OnTapLevel(root, "Home/CustomizeButton", this, &GamePlayActions::GoCustomize);
    OnTapLevel(root, "Home/QueenButton", this, &GamePlayActions::GoQueenEvent);
    OnTap(root, "Home/SuggestCustomize/OkButton", [self] {
        if (self) self->OnClickSuggestCustomizeUI();
    });
    OnTap(root, "Home/SettingsButton", [self] {
        // settingsPanel is set from outside, apart from the binding, so it is read when the tap
        // comes.
        if (self && self->settingsPanel) self->settingsPanel->OnClickSetting(true);
    });
    OnTap(root, "Home/RemoveAdsButton", [self] {
        if (self && self->settingsPanel) self->settingsPanel->OnClickRemoveAds(true);
    });
}

void HomeScreen::AddEntry(HomeEntry& entry) {
    // Duplicates are not filtered: an entry added twice gets the profile twice.
    entries_.push_back(&entry);
}

void HomeScreen::GetData(UserData& profile, GameFlow& flow, GamePlayActions& level) {
    gamePlayManager = &level;
    // Entries have to be registered before this runs; one added later gets no profile until the
    // next call.
    for (const engine::Ref<HomeEntry>& entry : entries_) {
        if (entry) entry->GetData(profile, flow);
    }
}

// [SECTION] What the level shows

void HomeScreen::ShowUIFirstTime() {
    if (uiHome) {
        engine::Transform& home = uiHome->transform();
        // Relies on the order of children in the layout: with five children, 0 and 1 are left as
        // they are and 2, 3 and 4 are hidden.
        for (int i = 2; i < home.childCount(); ++i)
            home.GetChild(i)->gameObject().SetActive(false);
    }
    if (tapToPlayTmp) {
        engine::Transform& prompt = tapToPlayTmp->transform();
        // Sets the starting point first, so the prompt swings over the 15 units between -250 and
        // -235 wherever the layout put it. The -1 makes the loop endless.
        prompt.localPosition.y = -250;
        tween::LocalMoveY(prompt, -235, 1).SetLoops(-1, engine::LoopType::Yoyo);
    }
    SetActive(fingerAnim, true);
}

void HomeScreen::HideHomeUI() {
    SetActive(uiHome, false);
}

void HomeScreen::RenderUserData(const UserData& profile) {
    // On play 1 this leaves everything alone, the remove-ads button included; on play 2 the text
    // becomes "BATTLE 2".
    if (profile.playTime == 1) return;
    if (battleCount) battleCount->text = engine::Str("BATTLE ", profile.playTime);
    if (zelk::AdsManager::HasRemoveAdsPack()) SetActive(btnRemoveAds, false);
}

void HomeScreen::ShowEntries(int playTime, const zelk::GameSettings& settings) {
    for (const engine::Ref<HomeEntry>& entry : entries_) {
        if (!entry) continue;
        // Availability is asked afresh on each call and set both ways, so a button hidden on an
        // earlier play can appear on a later one.
        if (GameObject* button = entry->EntryButton())
            button->SetActive(entry->IsAvailable(playTime, settings));
    }
}

void HomeScreen::ShowSuggestCustomizeUI() {
    SetActive(suggestCustomizeUI, true);
}

void HomeScreen::OnClickSuggestCustomizeUI() {
    // The hint closes first and regardless of the level, so it goes away even when no level is
    // there to be told.
    SetActive(suggestCustomizeUI, false);
    if (gamePlayManager) gamePlayManager->ShowSuggestCustomizeDone();
}
