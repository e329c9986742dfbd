// The queen-event scene's interface (QueenEventUIManager, bound to the layout
// "Layouts/QueenEventScreen.json") and its loading cover (QueenEventFakeLoading, bound to
// "Layouts/QueenEventLoading.json").
//
// The screen: the ruby counter; the progress panel (the road's fill and its six medals) that
// slides in from the top and the home button that slides in from the bottom once the figure
// stands still; and the congratulation of a milestone, a header with the new name tag that
// slides down and a button that grows in.
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class AudioListener;
class Image;
class Text;
}  // namespace engine

class QueenEventManager;

class QueenEventUIManager : public engine::Component {
  public:
    // How far the panels slide in, in canvas units, and where the congratulation's header stops.
    static constexpr float kProgressSlide = 300;
    static constexpr float kButtonSlide = 400;
    static constexpr float kCongratsHeaderY = 530;

    engine::Ref<QueenEventManager> queenEventManager;
    engine::Ref<engine::Text> rubyTmp;
    engine::Ref<engine::GameObject> uiNormalProgress, uiNormalBtn, uiCongratsHeader, uiCongratsBtn;
    engine::Ref<engine::Image> uiCongratsImg;
    engine::Ref<engine::Text> uiCongratsTitle;
    // The congratulation's title when the figure has reached the queen's stage.
    static constexpr const char* kQueenTitle = "YOU ARE THE QUEEN!";

    // Binds the fields to the layout's nodes under `root` ("Ruby/Text", "NormalProgress",
    // "NormalButtons", "CongratsHeader", "CongratsHeader/NameTag", "CongratsHeader/Title",
    // "CongratsButton") and the home and congratulation buttons to OnClickGoHome.
    void Bind(engine::GameObject& root);

    // The rubies in the road's short form (queen_road::FormatRuby).
    void RenderRuby(double ruby);
    // The progress panel slides down by kProgressSlide and the buttons up by kButtonSlide.
    void ShowQueenProgress(float time);
    // Loads the name tag picture at `path` into uiCongratsImg when it loads (a picture that does
    // not load leaves the image as it was, logged); the progress panel slides up, the header
    // comes down to kCongratsHeaderY after 1 s and the button grows in after 2.5 s.
    void ShowUiCongrats(const std::string& path);
    // The congratulation crowns the queen: its title says so.
    void ShowQueenTitle();
    void OnClickGoHome();
};

class QueenEventFakeLoading : public engine::Component {
  public:
    static constexpr float kFillSeconds = 3;
    static constexpr float kShortestSeconds = 2;

    engine::Ref<QueenEventManager> queenEventManager;
    engine::Ref<engine::Image> fakeFill;
    engine::Ref<engine::GameObject> fakeLoadingCanvas;
    engine::Ref<engine::AudioListener> mainAudioListener;
    // Raised whenever a queen-event cover has gone (the banner comes back on).
    static inline engine::Event<> onFakeLoadingDone;

    // Fills the bar over 3 s; the cover goes once 2 s have passed and the first piece is there.
    void Start() override;

  private:
    engine::Routine Loading();
};
