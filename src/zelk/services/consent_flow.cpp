#include "zelk/services/consent_flow.h"

#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "engine/ui/ui.h"
#include "zelk/services/popup.h"
#include "zelk/services/settings_fields.h"

namespace zelk {

namespace {

// The component T on the node at `path` below `root`, or null.
template <class T>
T* ComponentAt(engine::GameObject& root, std::string_view path) {
    engine::Transform* node = root.transform().Find(path);
    return node ? node->gameObject().GetComponent<T>() : nullptr;
}

}  // namespace

void ConsentFlowSettings::ReadJson(const nlohmann::json& object) {
    ReadFields(*this, object, kClassName);
}

bool ConsentFlow::HasConsentSetting() {
    engine::Log("ConsentFlow: HasConsentSetting");
    return engine::Prefs::HasKey(consentKey);
}

bool ConsentFlow::GetConsentSetting() {
    engine::Log("ConsentFlow:GetConsentSetting");
    return engine::Prefs::GetInt(consentKey, 0) != 0;
}

void ConsentFlow::SetConsentSetting(bool agree) {
    engine::Log("ConsentFlow:SetConsentSetting");
    engine::Prefs::SetInt(consentKey, agree ? 1 : 0);
    // An answer is asked again only when the player asks for it, so it goes to disk now rather
    // than at the frame's end.
    engine::Prefs::Save();
    if (Popup* popup = Instance().consentFlowUi.get()) popup->Hide();
}

engine::Routine ConsentFlow::ShowConsentFlowUI() {
    engine::Log("ConsentFlow:ShowConsentFlowUI");
    // There is no separate privacy-policy question: it counts as agreed.
    engine::Log("ConsentFlow:HasPrivacySetting");
    if (HasConsentSetting()) {
        engine::Log("ConsentFlow:ShowConsentFlowUI: done");
        co_return;
    }

    engine::Ref<ConsentFlow> flow = &Instance();
    if (!flow->ShowPopup())
        engine::LogError("ConsentFlow:ShowConsentFlowUI: no consent popup under \"", flow->name(),
                         "\"; the ads wait for an answer that cannot be given");

    float interval = flow->readyCheckInterval;
    for (;;) {
        co_await engine::Wait(interval);
        if (HasConsentSetting()) {
            engine::Log("ConsentFlow:ShowConsentFlowUI: done");
            co_return;
        }
        if (flow) interval = flow->readyCheckInterval;
    }
}

bool ConsentFlow::ShowPopup() {
    consentFlowUi = gameObject().GetComponentInChildren<Popup>(true);
    Popup* popup = consentFlowUi.get();
    if (!popup) return false;
    popup->SetData(
        ConsentFlowSettings::Instance().NSUserTrackingUsageDescription,
        [] { SetConsentSetting(true); }, [] { SetConsentSetting(false); });
    popup->Show();
    return true;
}

void ConsentFlow::AskAgain() {
    engine::Log("ConsentFlow:AskAgain");
    ConsentFlow& flow = Instance();
    if (!flow.ShowPopup())
        engine::LogError("ConsentFlow:AskAgain: no consent popup under \"", flow.name(), "\"");
}

ConsentFlow* ConsentFlow::Create(engine::Transform* parent) {
    engine::GameObject* root = engine::GameObject::Create(kClassName, parent);
    auto* flow = root->AddComponent<ConsentFlow>();
    return flow->IsRegistered() ? flow : nullptr;
}

void ConsentFlow::Awake() {
    SingletonComponent::Awake();
    if (IsRegistered()) BuildPopup();
}

void ConsentFlow::BuildPopup() {
    engine::GameObject* canvas = engine::GameObject::Create("ConsentCanvas", &transform());
    canvas->AddComponent<engine::Canvas>()->sortOrder = kCanvasSortOrder;
    engine::GameObject* popupObject = engine::LoadLayout(kPopupLayout, &canvas->transform());
    if (!popupObject) return;

    // Hidden until the flow asks. The popup's Awake, which attaches its handlers, runs when it
    // is first shown, so the bindings below are in place by then.
    popupObject->SetActive(false);
    auto* popup = popupObject->AddComponent<Popup>();
    popup->text = ComponentAt<engine::Text>(*popupObject, "Panel/Message");
    popup->btnPrimary = ComponentAt<engine::Button>(*popupObject, "Panel/BtnPrimary");
    popup->btnSecondary = ComponentAt<engine::Button>(*popupObject, "Panel/BtnSecondary");
}

}  // namespace zelk
