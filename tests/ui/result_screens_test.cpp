// The result screens on the shipped layout: the win screen's late collect button and its bonus
// ads, the lose screen's replay, the reward offer (what it offers, that it freezes the game and
// that a claim takes exactly what a card shows), the topic progress card and the map bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ads_game/my_ad_controller.h"
#include "engine/core/object.h"
#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "recording_level.h"
#include "records/catalogue.h"
#include "records/user_data.h"
#include "ui/button_sound.h"
#include "ui/sound_manager.h"
#include "ui/ui_manager.h"

using engine::GameObject;

namespace {

struct ResultScreensTest : ::testing::Test {
    engine::testing::Harness h;
    UserData profile;
    AllModelData models;
    CustomizeData customize;
    GameObject* root = nullptr;
    UIManager* ui = nullptr;
    RecordingLevel* level = nullptr;
    std::vector<std::string> adsAsked;
    bool adWatched = true;
    std::vector<ClipName> sounds;
    int soundListener = 0;

    void SetUp() override {
        h.Boot([this](engine::Scene&) {
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<engine::Canvas>();
            root = engine::LoadLayout("Layouts/GamePlay.json", &canvas->transform());
            ui = GameObject::Create("UIManager")->AddComponent<UIManager>();
            level = GameObject::Create("Level")->AddComponent<RecordingLevel>();
        });
        ASSERT_TRUE(root);
        ui->BindLayout(*root);
        AddButtonSounds(*root);  // as the scene does
        ui->userData = &profile;
        ui->gamePlayManager = level;
        ui->showRewardedAd = [this](const std::string& placement, std::function<void()> reward) {
            adsAsked.push_back(placement);
            if (adWatched) reward();
            return adWatched;
        };
        soundListener = SoundManager::OnPlaySound.Add([this](ClipName c) { sounds.push_back(c); });
        // Four of everything, each with a picture of its own; the effects' ids differ from
        // their places in the list.
        for (int i = 0; i < 4; ++i) {
            ModelData model;
            model.modelID = i;
            model.modelUiImg = engine::Str("model_", i, ".png");
            models.modelData.push_back(model);
            customize.winItems.push_back({i, "", engine::Str("win_", i, ".png")});
            customize.walkItems.push_back({i, "", engine::Str("walk_", i, ".png")});
            EffectItem effect;
            effect.effectID = 3 - i;
            effect.effectType = static_cast<EffectType>(i % 3);
            effect.effectImg = engine::Str("effect_", i, ".png");
            customize.effectItems.push_back(effect);
        }
        OwnEverything();
        h.Step();
    }

    void TearDown() override {
        SoundManager::OnPlaySound.Remove(soundListener);
        engine::Time::timeScale = 1;
    }

    void OwnEverything() {
        for (auto* owned :
             {&profile.activeModel, &profile.activeEffectBody, &profile.activeEffectBlink,
              &profile.activeEffectFoot, &profile.winAnimState, &profile.walkAnimState})
            std::fill(owned->begin(), owned->end(), 1);
    }

    GameObject& Node(const std::string& path) {
        engine::Transform* t = root->transform().Find(path);
        EXPECT_TRUE(t) << path;
        return t ? t->gameObject() : *root;
    }
    std::string TextAt(const std::string& path) {
        auto* text = Node(path).GetComponent<engine::Text>();
        return text ? text->text : "<no text>";
    }
    std::string PictureOf(GameObject& card) {
        return card.transform()
            .GetChild(0)
            ->GetChild(0)
            ->gameObject()
            .GetComponent<engine::Image>()
            ->sprite;
    }
    bool Shown(const std::string& path) {
        GameObject& node = Node(path);
        return node.activeInHierarchy() && node.transform().localScale.x > 0.5f;
    }
    // The offer's cards on show, in order.
    std::vector<GameObject*> ShownCards() {
        std::vector<GameObject*> cards;
        for (engine::Transform* child : Node("RewardOffer/Cards").transform().children()) {
            if (child->gameObject().activeInHierarchy()) cards.push_back(&child->gameObject());
        }
        return cards;
    }
};

TEST_F(ResultScreensTest, TheWinScreenShowsItsRewardAndTheCollectButtonComesLate) {
    ui->ThrowUIWinData(17, 210);
    ui->ShowUIWin();
    EXPECT_TRUE(Shown("Win"));
    EXPECT_EQ(TextAt("Win/Stars/Text"), "17");
    EXPECT_EQ(TextAt("Win/Rubies/Text"), "+210");
    GameObject& collect = Node("Win/CollectButton");
    h.RunFor(2.4);
    EXPECT_FALSE(engine::IsTappable(collect));
    h.RunFor(0.7);
    ASSERT_TRUE(engine::IsTappable(collect));
    ASSERT_TRUE(engine::TapNode(collect, h));
    EXPECT_EQ(level->calls, (std::vector<std::string>{"GetRuby", "GotoStep4"}));
    EXPECT_FALSE(Shown("Win"));
}

TEST_F(ResultScreensTest, ABonusButtonPaysItsRewardOnlyAfterAWatchedAd) {
    struct Case {
        int button;
        bool watched;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0, true, {"GetRubyReward", "GotoStep4"}},
        {1, true, {"GetStarReward", "GetRuby", "GotoStep4"}},
        {0, false, {}},
        {1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::Str("button ", c.button, c.watched ? " watched" : " no ad"));
        level->calls.clear();
        adsAsked.clear();
        adWatched = c.watched;
        Node("Win/BonusButton_0").SetActive(false);
        Node("Win/BonusButton_1").SetActive(false);
        ui->ShowUIWin();
        ui->ShowBtnBonus(c.button);
        h.Step();
        ASSERT_TRUE(engine::TapNode(Node(engine::Str("Win/BonusButton_", c.button)), h));
        EXPECT_EQ(adsAsked, std::vector<std::string>{"GamePlay Claim x2 Ruby"});
        EXPECT_EQ(level->calls, c.calls);
        // Without the ad the screen stays as it was.
        EXPECT_EQ(Shown("Win"), !c.watched);
    }
}

TEST_F(ResultScreensTest, ReplayPaysTheRubiesAndLeavesTwoSecondsLater) {
    ui->ThrowUILoseData(4, 130);
    ui->ShowUILost();
    EXPECT_EQ(TextAt("Lose/Rubies/Text"), "+130");
    ASSERT_TRUE(engine::TapNode(Node("Lose/ReplayButton"), h));
    EXPECT_FALSE(Shown("Lose"));
    EXPECT_EQ(level->calls, std::vector<std::string>{"GetRuby"});
    h.RunFor(1.9);
    EXPECT_EQ(level->calls, std::vector<std::string>{"GetRuby"});
    h.RunFor(0.2);
    EXPECT_EQ(level->calls, (std::vector<std::string>{"GetRuby", "ReplayTopic"}));
}

TEST_F(ResultScreensTest, AnOfferWithNothingLeftShowsNoCardAndStillFreezesTheGame) {
    // A first offer shows a card of each kind; once all is owned none of them stays up.
    profile.activeModel[2] = 0;
    profile.activeEffectFoot[1] = 0;  // effect 2 of the list
    profile.walkAnimState[3] = 0;
    ui->LoadRewardItem(profile, models, customize, false);
    ASSERT_EQ(ShownCards().size(), 3u);
    EXPECT_EQ(TextAt("RewardOffer/Cards/Anim/Label"), "Walking");
    OwnEverything();
    for (bool winAnim : {false, true}) {
        SCOPED_TRACE(winAnim ? "win animations" : "model, effect and walk");
        engine::Time::timeScale = 1;
        ui->LoadRewardItem(profile, models, customize, winAnim);
        EXPECT_TRUE(Shown("RewardOffer"));
        EXPECT_TRUE(ShownCards().empty());
        EXPECT_EQ(engine::Time::timeScale, 0);
    }
    ASSERT_TRUE(engine::TapNode(Node("RewardOffer/CloseButton"), h));
    EXPECT_EQ(engine::Time::timeScale, 1);
    EXPECT_FALSE(Shown("RewardOffer"));
    EXPECT_TRUE(level->calls.empty());
}

TEST_F(ResultScreensTest, AClaimTakesExactlyTheItemItsCardShows) {
    // Every kind has unowned entries to draw from; each claim, over a few draws, must name the
    // one pictured.
    for (int i : {0, 2, 3}) {
        profile.activeModel[size_t(i)] = 0;
        profile.walkAnimState[size_t(i)] = 0;
    }
    profile.activeEffectBody[3] = 0;   // list entry 0
    profile.activeEffectBlink[2] = 0;  // list entry 1
    profile.activeEffectFoot[1] = 0;   // list entry 2
    for (int draw = 0; draw < 4; ++draw) {
        SCOPED_TRACE(draw);
        struct Card {
            const char* path;
            int item;
        };
        for (Card card : {Card{"RewardOffer/Cards/Model", 0}, Card{"RewardOffer/Cards/Effect", 1},
                          Card{"RewardOffer/Cards/Anim", 2}}) {
            SCOPED_TRACE(card.path);
            level->calls.clear();
            ui->LoadRewardItem(profile, models, customize, false);
            const std::string picture = PictureOf(Node(card.path));
            ASSERT_TRUE(engine::TapNode(Node(std::string(card.path) + "/ClaimButton"), h));
            ASSERT_EQ(level->calls.size(), 1u);
            std::string expected;
            for (int i = 0; i < 4; ++i) {
                const EffectItem& e = customize.effectItems[size_t(i)];
                if (card.item == 0 && picture == models.modelData[size_t(i)].modelUiImg)
                    expected = engine::Str("UICallClaimWinReward 0 ", i, " 0 1");
                if (card.item == 1 && picture == e.effectImg)
                    expected = engine::Str("UICallClaimWinReward 1 ", e.effectID, " ",
                                           static_cast<int>(e.effectType), " 1");
                if (card.item == 2 && picture == customize.walkItems[size_t(i)].walkItemImg)
                    expected = engine::Str("UICallClaimWinReward 2 ", i, " 0 1");
            }
            EXPECT_EQ(level->calls[0], expected) << picture;
            EXPECT_FALSE(Shown("RewardOffer"));
        }
    }
}

TEST_F(ResultScreensTest, TwoUnownedWinAnimationsMakeTwoCardsThatClaimTheirOwn) {
    profile.winAnimState[1] = 0;
    profile.winAnimState[3] = 0;
    ui->LoadRewardItem(profile, models, customize, true);
    EXPECT_EQ(engine::Time::timeScale, 0);
    std::vector<GameObject*> cards = ShownCards();
    ASSERT_EQ(cards.size(), 2u);
    std::set<std::string> pictures;
    for (GameObject* card : cards) {
        EXPECT_EQ(card->transform().GetChild(2)->gameObject().GetComponent<engine::Text>()->text,
                  "Winning");
        pictures.insert(PictureOf(*card));
    }
    EXPECT_EQ(pictures, (std::set<std::string>{"win_1.png", "win_3.png"}));
    const std::string claimed = PictureOf(*cards[1]);
    h.Step();
    sounds.clear();
    ASSERT_TRUE(engine::TapNode(cards[1]->transform().GetChild(3)->gameObject(), h));
    EXPECT_EQ(level->calls,
              std::vector<std::string>{
                  engine::Str("UICallClaimWinReward 2 ", claimed == "win_1.png" ? 1 : 3, " 0 0")});
    EXPECT_FALSE(Shown("RewardOffer"));
    // The copied button clicks like the others.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), ClipName::ButtonClick), 1);
    // A later offer brings no stale cards back.
    ui->LoadRewardItem(profile, models, customize, false);
    h.Step();
    EXPECT_TRUE(ShownCards().empty());
}

TEST_F(ResultScreensTest, TheTopicCardOpensAStepBackFillsAndRevealsAtAHundred) {
    struct Case {
        int progress;
        const char* opens;
        float opensAt;
        const char* ends;
        bool reveals;
    };
    const Case cases[] = {{60, "40%", 0.4f, "60%", false}, {100, "80%", 0.8f, "100%", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        sounds.clear();
        Node("NextTopic").SetActive(false);
        Node("NextTopic/Name").GetComponent<engine::Text>()->text = "MYSTERY";
        ui->ShowUINextTopicProgress(c.progress, "Sprites/Topics/party.png", "Party");
        auto* fill = Node("NextTopic/Progress/Fill").GetComponent<engine::Image>();
        EXPECT_NEAR(fill->fillAmount(), c.opensAt, 1e-5);
        EXPECT_EQ(TextAt("NextTopic/Progress/Text"), c.opens);
        h.RunFor(0.9);
        EXPECT_FALSE(Shown("NextTopic"));
        h.RunFor(0.2);
        EXPECT_TRUE(Shown("NextTopic"));
        h.RunFor(1.5);
        EXPECT_NEAR(fill->fillAmount(), c.progress / 100.0f, 1e-5);
        EXPECT_EQ(TextAt("NextTopic/Progress/Text"), c.ends);
        h.RunFor(0.9);  // the reveal's three steps
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), ClipName::UnlockNewConcept),
                  c.reveals ? 1 : 0);
        EXPECT_EQ(TextAt("NextTopic/Name"), c.reveals ? "Party" : "MYSTERY");
        EXPECT_EQ(Node("NextTopic/NextImage").transform().localScale.x, c.reveals ? 1 : 0);
    }
    EXPECT_EQ(Node("NextTopic/NextImage").GetComponent<engine::Image>()->sprite,
              "Sprites/Topics/party.png");
    EXPECT_TRUE(MyAdController::Instance().isBannerShowing);
    for (const char* button : {"HomeButton", "CustomizeButton", "QueenButton"})
        EXPECT_TRUE(engine::TapNode(Node(engine::Str("NextTopic/", button)), h)) << button;
    EXPECT_EQ(level->calls,
              (std::vector<std::string>{"CombackHome", "GoCustomize", "GoQueenEvent"}));
}

TEST_F(ResultScreensTest, TheMapBarFillsThenOpensTheNewMapOrGoesOn) {
    for (bool unlock : {true, false}) {
        SCOPED_TRACE(unlock ? "a new map" : "no new map");
        level->calls.clear();
        ui->ShowNextMapProgress(0.75f, "Sprites/Maps/rome.png", "Sprites/Maps/rome_popup.png",
                                "Rome", unlock);
        EXPECT_EQ(Node("NextMap/City").GetComponent<engine::Image>()->sprite,
                  "Sprites/Maps/rome.png");
        h.RunFor(2.3);
        // On screen and filled, and nothing yet of what comes next.
        const engine::Rect bar = engine::WorldRect(Node("NextMap"));
        EXPECT_GE(bar.min.x, 0);
        EXPECT_LE(bar.max.x, engine::kCanvasWidth);
        EXPECT_NEAR(Node("NextMap/Fill").GetComponent<engine::Image>()->fillAmount(), 0.75f, 1e-5);
        EXPECT_FALSE(Node("NewMapPopup").activeInHierarchy());
        EXPECT_TRUE(level->calls.empty());
        h.RunFor(1.0);
        if (unlock) {
            ASSERT_TRUE(Shown("NewMapPopup"));
            EXPECT_EQ(TextAt("NewMapPopup/Text"), "unlock Rome");
            EXPECT_EQ(Node("NewMapPopup/City").GetComponent<engine::Image>()->sprite,
                      "Sprites/Maps/rome_popup.png");
            EXPECT_TRUE(level->calls.empty());
            ASSERT_TRUE(engine::TapNode(Node("NewMapPopup/CloseButton"), h));
            EXPECT_FALSE(Shown("NewMapPopup"));
        }
        EXPECT_EQ(level->calls, std::vector<std::string>{"CompareDone"});
    }
}

}  // namespace
