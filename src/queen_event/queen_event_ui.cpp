/*
 * Moves the event screen's panels by tweens and runs the loading cover in front of them. Bind
 * looks up the layout's nodes once and must come before the other screen methods, which skip
 * whatever was not found. Both buttons lead through OnClickGoHome to the manager. The cover works
 * on its own: a tween fills its bar while a routine waits for the manager's first piece, then
 * reports back through a manager flag and a static event.
 */
#include "queen_event/queen_event_ui.h"

#include "engine/assets/assets.h"
#include "engine/assets/image.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "queen_event/queen_event_manager.h"
#include "queen_event/queen_road.h"

using engine::GameObject;
namespace tween = engine::tween;

namespace {

GameObject* NodeAt(GameObject& root, const char* path) {
    engine::Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// Does nothing for a missing node or one without a Button. The handler tests its reference at tap
// time, so a tap after the component has gone is ignored.
void OnTap(GameObject* node, engine::Ref<QueenEventUIManager> ui) {
    auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    button->onClick.Add([ui] {
        if (ui) ui->OnClickGoHome();
    });
}

}  // namespace

// [SECTION] QueenEventUIManager

void QueenEventUIManager::Bind(GameObject& root) {
    if (GameObject* ruby = NodeAt(root, "Ruby/Text")) rubyTmp = ruby->GetComponent<engine::Text>();
    uiNormalProgress = NodeAt(root, "NormalProgress");
    uiNormalBtn = NodeAt(root, "NormalButtons");
    uiCongratsHeader = NodeAt(root, "CongratsHeader");
    uiCongratsBtn = NodeAt(root, "CongratsButton");
    if (GameObject* tag = NodeAt(root, "CongratsHeader/NameTag"))
        uiCongratsImg = tag->GetComponent<engine::Image>();
    if (GameObject* title = NodeAt(root, "CongratsHeader/Title"))
        uiCongratsTitle = title->GetComponent<engine::Text>();
    // The button grows in from nothing when the congratulation comes.
    if (uiCongratsBtn) uiCongratsBtn->transform().localScale = {0, 0, 1};
    engine::Ref<QueenEventUIManager> self(this);
    OnTap(NodeAt(root, "NormalButtons/HomeButton"), self);
    OnTap(uiCongratsBtn.get(), self);
}

// For example, 12345 rubies show as "12K", while 9999 shows in full.
void QueenEventUIManager::RenderRuby(double ruby) {
    if (rubyTmp) rubyTmp->text = queen_road::FormatRuby(ruby);
}

// Targets are taken from the positions at the time of the call, so a second call would move the
// panels by the same distances again.
void QueenEventUIManager::ShowQueenProgress(float time) {
    if (uiNormalProgress) {
        engine::Transform& t = uiNormalProgress->transform();
        tween::LocalMoveY(t, t.localPosition.y - kProgressSlide, time);
    }
    if (uiNormalBtn) {
        engine::Transform& t = uiNormalBtn->transform();
        tween::LocalMoveY(t, t.localPosition.y + kButtonSlide, time);
    }
}

void QueenEventUIManager::ShowUiCongrats(const std::string& path) {
    // The callback holds the image rather than this component, and tests it again because loading
    // may finish after the image has gone.
    engine::Ref<engine::Image> image = uiCongratsImg;
    engine::Assets::LoadAsync<engine::TextAsset>(path).Completed(
        [image, path](const engine::AssetHandle<engine::TextAsset>& h) {
            int width = 0, height = 0;
            // The file is read as raw bytes only to prove it is a readable PNG; the sprite itself
            // is then set by path.
            if (!h.Result() || !engine::ReadPngSize(h.Result()->text, width, height)) {
                engine::LogWarning("QueenEventUIManager: the name tag ", path, " did not load");
                return;
            }
            if (image) image->sprite = path;
        });
    // The steps run in sequence: panel up from 0 to 0.5 s, header down from 1 to 1.5 s, button
    // growing from 2.5 to 3 s. The header's target is a fixed height, whereas the panel moves
    // relative to where it is.
    if (uiNormalProgress) {
        engine::Transform& t = uiNormalProgress->transform();
        tween::LocalMoveY(t, t.localPosition.y + kProgressSlide, 0.5f);
    }
    if (uiCongratsHeader)
        tween::LocalMoveY(uiCongratsHeader->transform(), kCongratsHeaderY, 0.5f).SetDelay(1.0f);
    if (uiCongratsBtn)
        tween::Scale(uiCongratsBtn->transform(), engine::Vec3{1, 1, 1}, 0.5f).SetDelay(2.5f);
}

void QueenEventUIManager::ShowQueenTitle() {
    if (uiCongratsTitle) uiCongratsTitle->text = kQueenTitle;
}

void QueenEventUIManager::OnClickGoHome() {
    if (queenEventManager) queenEventManager->BackToHomeScene();
}

// [SECTION] QueenEventFakeLoading

void QueenEventFakeLoading::Start() {
    // The fill takes 3 s but the cover may go after 2 s, so the bar is not a measure of loading
    // and can vanish before it is full.
    if (fakeFill) {
        engine::Ref<engine::Image> fill = fakeFill;
        tween::To([fill] { return fill ? fill->fillAmount() : 0.0f; },
                  [fill](float v) {
                      if (fill) fill->SetFillAmount(v);
                  },
                  1.0f, kFillSeconds)
            .SetTarget(fakeFill.get());
    }
    StartRoutine(Loading());
}

engine::Routine QueenEventFakeLoading::Loading() {
    co_await engine::Wait(kShortestSeconds);
    // With no manager there is nothing to wait for, and the cover goes after the shortest time
    // alone. Otherwise it stays for as long as spawnMapDone is false.
    co_await engine::WaitUntil(
        [this] { return !queenEventManager || queenEventManager->spawnMapDone; });
    if (fakeLoadingCanvas) fakeLoadingCanvas->SetActive(false);
    if (mainAudioListener) mainAudioListener->SetEnabled(true);
    // Set before the event is raised, so listeners already find the flag true.
    if (queenEventManager) queenEventManager->fakeLoadingDone = true;
    onFakeLoadingDone.Invoke();
}
