// The privacy-consent question asked before any ad SDK starts: may device information be used
// for more relevant ads? ConsentFlow keeps the answer in the preference store (1 agreed,
// 0 declined, no key: not asked yet), asks with a two-button popup when there is no answer, and
// lets the ads framework test for and read it. Main thread only.
//
//   co_await ConsentFlow::ShowConsentFlowUI();   // ends once an answer is stored
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "zelk/services/singleton.h"
#include "zelk/services/singleton_settings_asset.h"

namespace zelk {

class Popup;

// The consent popup's texts ("Resources/ConsentFlowSettings.json").
class ConsentFlowSettings : public SingletonSettingsAsset<ConsentFlowSettings> {
  public:
    static constexpr const char* kClassName = "ConsentFlowSettings";

    std::string NSUserTrackingUsageDescription =
        "This only uses device info for more interesting and relevant ads";

    static void VisitFields(auto& self, auto&& visit) {
        visit("NSUserTrackingUsageDescription", self.NSUserTrackingUsageDescription);
    }
    void ReadJson(const nlohmann::json& object);
};

// The flow belongs to the scene that asks (the start-up scene); Instance() makes it on demand.
// When it wakes as the instance its object gets the popup, hidden, from kPopupLayout on a
// canvas of its own; a popup layout that cannot be loaded is logged and leaves the flow without
// a popup.
class ConsentFlow : public SingletonComponent<ConsentFlow> {
  public:
    static constexpr const char* kClassName = "ConsentFlow";
    static constexpr bool kCreateOnDemand = true;
    // Preference keys: the answer, and one kept for a privacy-policy agreement (unused).
    static constexpr const char* consentKey = "ConsentFlow_ConsentAgree";
    static constexpr const char* policyKey = "ConsentFlow_PolicyAgree";
    static constexpr const char* kPopupLayout = "Layouts/ConsentPopup.json";
    // Above the scenes' own canvases.
    static constexpr int kCanvasSortOrder = 100;

    // The consent popup, found among this object's children when the flow asks.
    engine::Ref<Popup> consentFlowUi;
    // Seconds of game time between checks for an answer while the popup is up.
    float readyCheckInterval = 0.5f;

    // True when an answer (either) is stored.
    static bool HasConsentSetting();
    // The stored answer; false when there is none.
    static bool GetConsentSetting();
    // Stores 1 or 0, writes the preference store to disk and hides the consent popup.
    static void SetConsentSetting(bool agree);
    // Ends at once when an answer is stored; otherwise shows the popup and ends once the player
    // has answered. Without a popup among the flow's children it cannot ask and never ends.
    static engine::Routine ShowConsentFlowUI();
    // The settings panel's privacy entry: shows the popup whatever is stored, and the player's
    // answer replaces the stored one (the ads framework reads it at its next start). Logs an
    // error and shows nothing when the flow has no popup.
    static void AskAgain();

    // Builds the "ConsentFlow" object under `parent` (else a root of the active scene), popup
    // included. Null when another ConsentFlow is live (the new object then retires at the end
    // of the frame).
    static ConsentFlow* Create(engine::Transform* parent = nullptr);

    // Registers the flow, then builds its popup.
    void Awake() override;

  private:
    void BuildPopup();
    // Shows the popup among the flow's children with the two answers; false when there is none.
    bool ShowPopup();
};

}  // namespace zelk
