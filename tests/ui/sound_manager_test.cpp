// The sound manager on the shipped clips, heard through the recording backend: the switches and
// their keys, effects loaded on first use, the map music, button clicks and the level's sounds.
#include "ui/sound_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "engine/audio/audio.h"
#include "engine/core/scene.h"
#include "engine/platform/prefs.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "level/choosing_rounds.h"
#include "level/game_play_manager.h"
#include "level/rating_show.h"
#include "records/catalogue.h"
#include "records/user_data.h"
#include "scenes/game_scenes.h"
#include "test_flow.h"
#include "ui/button_sound.h"
#include "ui/game_play_sound.h"
#include "ui/settings_panel.h"
#include "zelk/services/game_settings.h"

using engine::GameObject;
using engine::RecordedVoice;

namespace {

// The result is a copy of the backend's list, so one kept in a variable misses voices that start
// later. The tests therefore call this again for each check.
std::vector<RecordedVoice> Played() {
    return engine::RecordingAudioBackend::Get().played();
}

// Names come in the order the voices were recorded, with looping music and one-shot effects in the
// same list.
std::vector<std::string> PlayedClips() {
    std::vector<std::string> names;
    for (const RecordedVoice& voice : Played())
        names.push_back(voice.clip);
    return names;
}

// Boots a small scene with a listener and a manager that has one source for music and one for
// effects. The tests reach the manager's fields directly through the raw pointer, which is
// replaced each time SetUp runs.
struct SoundManagerTest : ::testing::Test {
    engine::testing::Harness h;
    SoundManager* manager = nullptr;

    void SetUp() override {
        h.Boot([this](engine::Scene&) {
            GameObject::Create("Audio Listener")->AddComponent<engine::AudioListener>();
            GameObject* object = GameObject::Create(SoundManager::kClassName);
            // The object stays inactive until its two sources and the clip table are assigned.
            // Nothing that runs on activation can then meet them unset, so the activation has to
            // remain the last step.
            object->SetActive(false);
            manager = object->AddComponent<SoundManager>();
            auto* music = GameObject::Create("Music", &object->transform())
                              ->AddComponent<engine::AudioSource>();
            // The loop flag is also what distinguishes music from effects in the recorded voices.
            music->loop = true;
            // The tests count voices from zero and index into the list. A source that started by
            // itself would shift every index.
            music->playOnAwake = false;
            auto* sound = GameObject::Create("Sound", &object->transform())
                              ->AddComponent<engine::AudioSource>();
            sound->playOnAwake = false;
            manager->music = music;
            manager->sound = sound;
            auto data = std::make_shared<AudioClipData>();
            // UnlockNameTag and TimeUp are left out on purpose. One test requests the first to get
            // the missing-clip message, and another adds the second itself, so adding either here
            // changes what those tests show.
            data->clipList = {{int(ClipName::ButtonClick), "Audio/Sfx/ButtonClick.ogg"},
                              {int(ClipName::EquipItem), "Audio/Sfx/EquipItem.ogg"},
                              {int(ClipName::Gorgeous), "Audio/Voice/Gorgeous.ogg"},
                              {int(ClipName::Perfect), "Audio/Voice/Perfect.ogg"},
                              {int(ClipName::Stunning), "Audio/Voice/Stunning.ogg"},
                              {int(ClipName::Wonderful), "Audio/Voice/Wonderful.ogg"}};
            // The position in this list is the index GetBgMusic takes: 0 is london, 1 is paris,
            // and 2 is the first index outside the table.
            data->bgAudioClips = {"Audio/Music/london.ogg", "Audio/Music/paris.ogg"};
            manager->clipReferenceData = data;
            object->SetActive(true);
        });
        h.Step();
    }

    // Frames until `count` voices have started; false after a second of game time.
    bool RunUntilPlayed(size_t count) {
        // The count is the running total since the backend's list began, not the number of new
        // voices, and a larger total satisfies it too. Tests that need an exact number check the
        // size or the names afterwards.
        return h.RunUntil([count] { return Played().size() >= count; }, 1);
    }
};

TEST_F(SoundManagerTest, AFreshInstallPlaysMusicAndEffects) {
    EXPECT_TRUE(SoundManager::IsMusicOn());
    EXPECT_TRUE(SoundManager::IsSoundOn());
    EXPECT_EQ(manager->volumeMusic, 1);
    EXPECT_EQ(manager->volumSound, 1);
    // The music plays under the effects.
    EXPECT_FLOAT_EQ(manager->music->volume, SoundManager::kMusicLevel);
    EXPECT_FLOAT_EQ(manager->sound->volume, 1);
    // A linear level of 0.5 is 20 * log10(0.5), about -6.02 dB, which is where the 0.5 limit comes
    // from.
    EXPECT_LE(SoundManager::kMusicLevel, 0.5f) << "at least 6 dB under the effects";
}

TEST_F(SoundManagerTest, EachSwitchFlipsItsOwnKeyAndPlayerAndBackAgain) {
    // Each row pairs a switch with the player it governs and the one it must leave alone. The
    // member function pointers let one loop body test both switches.
    struct Case {
        const char* key;
        void (SoundManager::*flip)();
        bool (*isOn)();
        engine::AudioSource* player;
        engine::AudioSource* other;
        float playerOn, otherOn;  // the players' volumes while on
    };
    const float music = SoundManager::kMusicLevel;
    const Case cases[] = {
        {"MUSIC_KEY", &SoundManager::ChangeStatusMusic, &SoundManager::IsMusicOn,
         manager->music.get(), manager->sound.get(), music, 1},
        {"SOUND_KEY", &SoundManager::ChangeStatusSound, &SoundManager::IsSoundOn,
         manager->sound.get(), manager->music.get(), 1, music},
    };
    // Each pass ends with its switch on again. The second pass relies on this, because it expects
    // the music player at its full level while the sound switch is off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::invoke(c.flip, manager);
        // Saved at once: the store read back from disk has it.
        engine::Prefs::Reload();
        // The default of -1 separates a key that was never written from a stored 0, so a missing
        // save fails here instead of passing as off.
        EXPECT_EQ(engine::Prefs::GetInt(c.key, -1), 0);
        EXPECT_FALSE(c.isOn());
        EXPECT_FLOAT_EQ(c.player->volume, 0);
        // A flip that wrote to the wrong player, or to both, is caught by this check and not by
        // the one before it.
        EXPECT_FLOAT_EQ(c.other->volume, c.otherOn);

        std::invoke(c.flip, manager);
        engine::Prefs::Reload();
        EXPECT_EQ(engine::Prefs::GetInt(c.key, -1), 1);
        EXPECT_TRUE(c.isOn());
        EXPECT_FLOAT_EQ(c.player->volume, c.playerOn);
    }
}

TEST_F(SoundManagerTest, AClipLoadsOnItsFirstRequestAndPlaysAtOnceAfterThat) {
    SoundManager::PlayOneShot(ClipName::ButtonClick);
    EXPECT_TRUE(Played().empty());  // on its way
    ASSERT_TRUE(RunUntilPlayed(1));
    // The map of loaded clips grows by one entry per distinct clip, so its size shows whether a
    // repeated request loaded again.
    EXPECT_EQ(manager->clipData.size(), 1u);

    // Loaded once: the second request plays in the same frame.
    SoundManager::PlayOneShot(ClipName::ButtonClick);
    ASSERT_EQ(Played().size(), 2u);
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"ButtonClick", "ButtonClick"}));
    EXPECT_TRUE(Played()[1].oneShot);
    EXPECT_EQ(manager->clipData.size(), 1u);
}

TEST_F(SoundManagerTest, ClipsLoadingTogetherEachPlayTheClipTheyWereAskedFor) {
    manager->PlaySound(ClipName::EquipItem);
    manager->PlaySound(ClipName::Gorgeous);
    manager->PlaySound(ClipName::EquipItem);  // asked again while its first load runs
    // The field holds the latest request, EquipItem, while the Gorgeous load is still under way. A
    // finished load that played currentClip instead of its own clip would give EquipItem three
    // times.
    EXPECT_EQ(manager->currentClip, ClipName::EquipItem);
    ASSERT_TRUE(RunUntilPlayed(3));
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"EquipItem", "Gorgeous", "EquipItem"}));
    // Three requests name two distinct clips, so two entries are expected although three voices
    // were heard.
    EXPECT_EQ(manager->clipData.size(), 2u);
}

TEST_F(SoundManagerTest, AClipWithoutAnAddressPlaysNothing) {
    SoundManager::PlayOneShot(ClipName::UnlockNameTag);
    // A clip needs some frames to load, so an empty list right after the request would prove
    // nothing. The wait gives a wrongly started load time to be heard.
    h.RunFor(0.2);
    EXPECT_TRUE(Played().empty());
    // The message prints the enumerator's number, so renumbering ClipName changes the text
    // expected here.
    EXPECT_TRUE(h.log().Contains("SoundManager: no clip for ClipName 8"));
}

TEST_F(SoundManagerTest, TheSameMusicIsNotRestartedAndAnotherReplacesIt) {
    manager->GetBgMusic(0);
    manager->GetBgMusic(0);  // still loading: no second load
    ASSERT_TRUE(RunUntilPlayed(1));
    // Half a second lets a duplicate load from the second request finish and show up as an extra
    // voice before the count is checked.
    h.RunFor(0.5);
    manager->GetBgMusic(0);
    h.RunFor(0.5);
    // Three requests for index 0 have been made by now: one that started the load, one during it
    // and one during playback. They must add up to a single voice.
    ASSERT_EQ(Played().size(), 1u);
    EXPECT_EQ(Played()[0].clip, "london");
    EXPECT_TRUE(Played()[0].loop);
    EXPECT_FALSE(Played()[0].stopped);

    manager->GetBgMusic(1);
    ASSERT_TRUE(RunUntilPlayed(2));
    EXPECT_EQ(manager->bgIndex, 1);
    // Replacing the music has to stop the old voice as well as start the new one, or both would
    // sound together.
    EXPECT_TRUE(Played()[0].stopped);
    EXPECT_EQ(Played()[1].clip, "paris");

    // The same music once it has stopped starts again.
    manager->music->Stop();
    // The index is already 1 here, so comparing indices alone would skip this request. Whether the
    // source is still playing has to count as well.
    manager->GetBgMusic(1);
    ASSERT_TRUE(RunUntilPlayed(3));
    EXPECT_EQ(Played()[2].clip, "paris");
}

TEST_F(SoundManagerTest, MusicOutsideTheTablePlaysNothing) {
    // The table has two entries, so 2 is the smallest index past its end and catches an off-by-one
    // in the range check.
    manager->GetBgMusic(2);
    h.RunFor(0.2);
    EXPECT_TRUE(Played().empty());
    EXPECT_TRUE(h.log().Contains("SoundManager: no music at index 2"));
}

TEST_F(SoundManagerTest, SoundOffSilencesEffectsButNotTheMusicNorTheSwitches) {
    manager->GetBgMusic(0);
    ASSERT_TRUE(RunUntilPlayed(1));
    manager->ChangeStatusSound();
    // This is the clip's first request, so it also shows that a load finishing while the switch is
    // off still starts a voice. That voice is the second in the list, after the music.
    SoundManager::PlayOneShot(ClipName::ButtonClick);
    ASSERT_TRUE(RunUntilPlayed(2));
    // The extra frame gives the backend a chance to take up any change to the music's volume
    // before currentVolume is read.
    h.Step();
    // The effect still plays, at volume 0; the music keeps its volume and its switch.
    EXPECT_EQ(Played()[1].clip, "ButtonClick");
    EXPECT_FLOAT_EQ(Played()[1].volume, 0);
    EXPECT_FLOAT_EQ(Played()[0].currentVolume, SoundManager::kMusicLevel);
    EXPECT_TRUE(SoundManager::IsMusicOn());

    // Switched on again, the next effect is heard.
    manager->ChangeStatusSound();
    SoundManager::PlayOneShot(ClipName::ButtonClick);
    // No frames are run first, because the clip was loaded by the silent request and now starts at
    // once.
    ASSERT_EQ(Played().size(), 3u);
    EXPECT_FLOAT_EQ(Played()[2].volume, 1);
}

// Only the stored keys connect the two managers: the first is destroyed, and a second boot builds
// a new one from the same store.
TEST_F(SoundManagerTest, SwitchesStoredOffAreOffAtTheNextStart) {
    manager->ChangeStatusMusic();
    manager->ChangeStatusSound();
    engine::Destroy(&manager->gameObject());
    h.Step();
    // Booting again assigns a new object to the manager pointer. Any pointer taken from the old
    // manager must not be used after this.
    SetUp();
    EXPECT_EQ(manager->volumeMusic, 0);
    EXPECT_EQ(manager->volumSound, 0);
    EXPECT_FLOAT_EQ(manager->music->volume, 0);
    EXPECT_FLOAT_EQ(manager->sound->volume, 0);
}

TEST_F(SoundManagerTest, EachVolumeScalesItsPlayerUnderItsSwitchAndIsKept) {
    manager->GetBgMusic(0);
    ASSERT_TRUE(RunUntilPlayed(1));
    // A row holds everything the loop needs for one volume: its setter, its stored value, its key,
    // the switch over it and the player's level at 100 percent.
    struct Case {
        const char* what;
        void (SoundManager::*set)(int);
        int (*stored)();
        const char* key;
        void (SoundManager::*flip)();
        engine::AudioSource* player;
        float full;  // the player's volume at 100 percent
    };
    const Case cases[] = {
        {"music", &SoundManager::SetMusicVolume, &SoundManager::MusicVolume,
         SoundManager::MUSIC_VOLUME_KEY, &SoundManager::ChangeStatusMusic, manager->music.get(),
         SoundManager::kMusicLevel},
        {"effects", &SoundManager::SetSoundVolume, &SoundManager::SoundVolume,
         SoundManager::SOUND_VOLUME_KEY, &SoundManager::ChangeStatusSound, manager->sound.get(), 1},
    };
    // For each player the volume is its full level times the percentage. At 40 percent the effects
    // player stands at 1 * 0.4 = 0.4 and the music player at kMusicLevel * 0.4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.stored(), 100) << "full volume on a fresh install";
        std::invoke(c.set, manager, 40);
        engine::Prefs::Reload();
        EXPECT_EQ(engine::Prefs::GetInt(c.key, -1), 40) << "saved at once";
        EXPECT_FLOAT_EQ(c.player->volume, c.full * 0.4f);
        // The switch silences it and gives the same volume back.
        std::invoke(c.flip, manager);
        EXPECT_FLOAT_EQ(c.player->volume, 0);
        std::invoke(c.flip, manager);
        EXPECT_FLOAT_EQ(c.player->volume, c.full * 0.4f);
        // Out of range is clamped, in the store too.
        std::invoke(c.set, manager, 150);
        EXPECT_EQ(c.stored(), 100);
        std::invoke(c.set, manager, -20);
        EXPECT_EQ(c.stored(), 0);
        EXPECT_FLOAT_EQ(c.player->volume, 0);
        std::invoke(c.set, manager, 70);
    }
    // The music as the backend plays it, and an effect started now.
    h.Step();
    // The first voice is the music started before the loop, so this shows that changes made during
    // playback reach a voice already sounding.
    EXPECT_FLOAT_EQ(Played()[0].currentVolume, SoundManager::kMusicLevel * 0.7f);
    SoundManager::PlayOneShot(ClipName::ButtonClick);
    ASSERT_TRUE(RunUntilPlayed(2));
    EXPECT_FLOAT_EQ(Played()[1].volume, 0.7f);

    // Kept for the next start; a value stored out of range reads clamped.
    engine::Prefs::SetInt(SoundManager::SOUND_VOLUME_KEY, 300);
    engine::Destroy(&manager->gameObject());
    h.Step();
    SetUp();
    EXPECT_FLOAT_EQ(manager->music->volume, SoundManager::kMusicLevel * 0.7f);
    EXPECT_FLOAT_EQ(manager->sound->volume, 1);
}

TEST_F(SoundManagerTest, TheGamePlayScreensButtonsClickWhenTapped) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    GameObject* root = engine::LoadLayout("Layouts/GamePlay.json", &canvas->transform());
    ASSERT_TRUE(root);
    // The buttons come from the shipped layout, so this depends on the node path Home/StartButton
    // as well as on the sound code.
    AddButtonSounds(*root);
    AddButtonSounds(*root);  // one sound per button however often it is asked
    h.Step();
    engine::Transform* start = root->transform().Find("Home/StartButton");
    ASSERT_TRUE(start);
    ASSERT_TRUE(engine::TapNode(start->gameObject(), h));
    ASSERT_TRUE(RunUntilPlayed(1));
    // The wait after the first click leaves time for a second one, which is how a button given two
    // sound components would show.
    h.RunFor(0.2);
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"ButtonClick"}));
}

TEST_F(SoundManagerTest, ACopiedButtonPlaysItsOriginalsClip) {
    GameObject* original = GameObject::Create("Claim");
    original->AddComponent<engine::Button>();
    // EquipItem differs from the click that the layout's buttons play, so a copy that lost its
    // clip name would not pass by accident.
    original->AddComponent<ButtonSound>()->clipName = ClipName::EquipItem;
    GameObject* copy = engine::Instantiate(*original);
    h.Step();
    // The click is invoked directly because these buttons stand on no canvas and there is nothing
    // on screen to tap.
    copy->GetComponent<engine::Button>()->onClick.Invoke();
    ASSERT_TRUE(RunUntilPlayed(1));
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"EquipItem"}));
}

// This test boots its own harness, since the fixture would create a manager. A listener is still
// added, so the silence cannot be put down to a missing one.
TEST(SoundManagerAbsent, PlayOneShotBeforeAnyManagerPlaysNothing) {
    engine::testing::Harness h;
    h.Boot([](engine::Scene&) {
        GameObject::Create("Audio Listener")->AddComponent<engine::AudioListener>();
    });
    SoundManager::PlayOneShot(ClipName::ButtonClick);
    h.RunFor(0.2);
    EXPECT_TRUE(Played().empty());
}

// [SECTION] The level's sounds

struct LevelSoundTest : SoundManagerTest {
    UserData profile;
    GamePlayManager* level = nullptr;
    TopicData topics;

    void SetUp() override {
        // The base set-up has to run first: it boots the harness and creates the manager that is
        // handed to the level's sounds below.
        SoundManagerTest::SetUp();
        level = GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
        level->gamePlaySound = GameObject::Create("GamePlaySound")->AddComponent<GamePlaySound>();
        level->gamePlaySound->GetSoundManager(*manager);
        level->userData = &profile;
        AddLevelParts(*level);
        // One tier per score band, each with four words of its own.
        const ClipName words[] = {ClipName::Gorgeous, ClipName::Perfect, ClipName::Stunning,
                                  ClipName::Wonderful};
        for (int tier = 0; tier < kReactionTiers; ++tier) {
            ItemReactionTMP reactions;
            reactions.tier = tier;
            for (ClipName word : words)
                reactions.reaction.push_back({int(word), "Sprites/Reactions/Wow.png"});
            topics.itemReactionTMPs.push_back(reactions);
        }
        level->topicData = &topics;
        h.Step();
    }
};

TEST_F(LevelSoundTest, AReactionSaysItsOwnWord) {
    const char* names[] = {"Gorgeous", "Perfect", "Stunning", "Wonderful"};
    // Every tier holds the same four words in the same order, so the lookup works whichever tier a
    // score selects.
    for (int score : {5, 3, 1}) {
        SCOPED_TRACE(score);
        // Voices pile up over the three scores. Waiting for one more than before works both when
        // the word still has to load and when it plays at once.
        size_t before = Played().size();
        level->rounds->ShowTextReaction(score);
        ASSERT_TRUE(RunUntilPlayed(before + 1));
        EXPECT_EQ(Played().back().clip, names[level->rounds->tempIndex]);
        EXPECT_TRUE(Played().back().oneShot);
    }
}

TEST_F(LevelSoundTest, TheRatingShowOpensWithTimeUpOnce) {
    // The fixture's table has no TimeUp and the manager is already running, so the address goes
    // straight into its lookup map.
    manager->clipReference[ClipName::TimeUp] = "Audio/Sfx/TimeUp.ogg";
    level->ratingShow->RateFashionEvent();
    level->ratingShow->RateFashionEvent();
    ASSERT_TRUE(RunUntilPlayed(1));
    // Without this wait, a second TimeUp that started a few frames later would go unseen.
    h.RunFor(0.2);
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"TimeUp"}));
}

TEST_F(LevelSoundTest, TheSettingsTogglesSetTheSwitchesTheProfileHolds) {
    auto* settings = GameObject::Create("SettingsPanel")->AddComponent<SettingsPanel>();
    auto* flow = GameObject::Create("Flow")->AddComponent<TestFlow>();
    settings->gamePlaySound = level->gamePlaySound;
    settings->GetData(profile, *flow);
    struct Case {
        bool music, state;
        int key;  // the switch's stored value afterwards
    };
    // Asking twice for the same state leaves it: the switch follows the profile.
    const Case cases[] = {{false, false, 0}, {false, false, 0}, {false, true, 1},
                          {true, false, 0},  {true, false, 0},  {true, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music ? "music" : "sound");
        if (c.music)
            settings->ChangeMusicState(c.state);
        else
            settings->ChangeSoundState(c.state);
        EXPECT_EQ(c.music ? profile.music : profile.sound, c.state);
        EXPECT_EQ(engine::Prefs::GetInt(c.music ? "MUSIC_KEY" : "SOUND_KEY", -1), c.key);
    }
    // Each of the six calls saves the profile, including the two that ask for a state already set.
    EXPECT_EQ(flow->saves, 6);
}

// [SECTION] The game's own scenes

struct GameSoundTest : ::testing::Test {
    // The settings are a single shared instance, so they are reset on both sides of the test: it
    // neither starts from another test's values nor leaves its own behind.
    void SetUp() override { zelk::GameSettings::ResetInstance(); }
    void TearDown() override { zelk::GameSettings::ResetInstance(); }
    engine::testing::Harness h;

    // Boots the start-up scene, agrees to the consent popup and runs until the level's loading
    // screen has closed.
    GamePlayManager* PlayUntilHome() {
        h.Boot(kStartupScene);
        bool agreed = h.RunUntil(
            [] {
                GameObject* agree = engine::FindNode("ConsentPopup/Panel/BtnPrimary");
                return agree && agree->activeInHierarchy();
            },
            2);
        EXPECT_TRUE(agreed);
        // Stops here so that a missing popup does not also cost the thirty seconds of the next
        // wait.
        if (!agreed) return nullptr;
        EXPECT_TRUE(engine::TapNode("ConsentPopup/Panel/BtnPrimary", [&] { h.Step(); }));
        bool home = h.RunUntil(
            [] {
                GameManager* gm = GameManager::FindInstance();
                // The manager and its level appear at different moments during loading, so each
                // link is tested before the next is read.
                return gm && gm->gamePlayManager && gm->gamePlayManager->fakeLoadingDone;
            },
            30);
        EXPECT_TRUE(home);
        return home ? GameManager::FindInstance()->gamePlayManager.get() : nullptr;
    }

    // Picks out looping voices, because effects such as the click on the consent button may be in
    // the list too and would make fixed positions unreliable.
    static std::vector<RecordedVoice> Music() {
        std::vector<RecordedVoice> music;
        for (const RecordedVoice& voice : Played())
            if (voice.loop) music.push_back(voice);
        return music;
    }
};

TEST_F(GameSoundTest, TheMapsMusicPlaysFromHomeAndGoesOnIntoTheNextLevel) {
    // The scenes must be registered before PlayUntilHome, which boots the start-up scene by its
    // name.
    RegisterGameScenes();
    GamePlayManager* level = PlayUntilHome();
    ASSERT_TRUE(level);
    GameManager& gm = *GameManager::FindInstance();
    // The start-up scene's manager was handed over to the level.
    ASSERT_TRUE(gm.soundManager);
    EXPECT_EQ(level->gamePlaySound->soundManager.get(), gm.soundManager.get());
    h.Step();
    // Map 1's music, heard once the loading screen has gone.
    ASSERT_EQ(Music().size(), 1u);
    EXPECT_EQ(Music()[0].clip, "paris");
    EXPECT_FLOAT_EQ(Music()[0].currentVolume, SoundManager::kMusicLevel);

    // The next level on the same map keeps the music going.
    gm.CallLoadScene(kGamePlayScene);
    ASSERT_TRUE(h.RunUntil([&] { return gm.SceneReady(kGamePlayScene); }, 30));
    h.RunFor(0.5);
    // A restart by the new level would add a second looping voice, so one unstopped voice means
    // the same playback ran through the scene change.
    ASSERT_EQ(Music().size(), 1u);
    EXPECT_FALSE(Music()[0].stopped);

    // The settings' music toggle silences it and stores the switch.
    ASSERT_TRUE(gm.gamePlayManager->ui.settingsPanel);
    gm.gamePlayManager->ui.settingsPanel->ChangeMusicState(false);
    h.Step();
    EXPECT_FALSE(gm.userData->music);
    EXPECT_EQ(engine::Prefs::GetInt("MUSIC_KEY", -1), 0);
    // The voice is still in the list at volume 0: the toggle mutes the music instead of ending it.
    EXPECT_FLOAT_EQ(Music()[0].currentVolume, 0);
}

}  // namespace
