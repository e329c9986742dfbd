/*
 * Drives a level from loading to the walk and connects the parts that do the detailed work.
 * GetData stores the profile, flow and settings and dresses the player; GetTopicData and MapLoaded
 * bring in the topic and the map. After that each step is started by the end of the one before:
 * StartGame sends the player to the start point, PlayerReady has the bots spawned, BotsReady
 * registers them, and ShowGamePlay sets everyone walking. Most links to other parts are tested
 * before use, so a scene without some panel or part skips that step. Changes to the profile are
 * followed by Save.
 */
#include "level/game_play_manager.h"

#include <algorithm>

#include "ads_game/my_ad_controller.h"
#include "ads_game/native_ads.h"
#include "characters/bot.h"
#include "characters/figure.h"
#include "characters/item.h"
#include "characters/player.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/str.h"
#include "level/bot_spawner.h"
#include "level/character_manager.h"
#include "level/choosing_rounds.h"
#include "level/item_manager.h"
#include "level/level_results.h"
#include "level/map_manager.h"
#include "level/rating_show.h"
#include "level/score_manager.h"
#include "records/catalogue_loader.h"
#include "records/game_events.h"
#include "records/user_data.h"
#include "ui/connectivity_panel.h"
#include "ui/entry_panel.h"
#include "ui/game_play_sound.h"
#include "ui/home_screen.h"
#include "ui/home_upgrades.h"
#include "ui/like_counter.h"
#include "ui/round_interface.h"
#include "ui/ruby_counter.h"
#include "ui/settings_panel.h"
#include "zelk/services/ga_manager.h"
#include "zelk/services/game_settings.h"

namespace {

// The banner ad's place while the contestants walk (the ad SDK's position code).
constexpr int kBannerTopCentre = 1;
// Daily-reward states the popup looks at: day 2 not yet received, day 7 not waiting.
constexpr int kDailyReceived = static_cast<int>(DailyState::Received);
constexpr int kDailyWaiting = static_cast<int>(DailyState::Waiting);

}  // namespace

// An interval of 0 switches the feature off, and testing it first also avoids dividing by zero; -1
// matches every count. Otherwise multiples match: with 3, counts 3 and 6 do and 4 does not. A
// count of 0 matches any interval except 0.
bool CadenceMatches(int count, int every) {
    if (every == 0) return false;
    if (every == -1) return true;
    return count % every == 0;
}

// Before ignoreFirstTime is set, the prompt is due at exactly the first configured play;
// afterwards it repeats at a distance from that play. With first 3 and a repeat of 2, it is due at
// play 3, then at 5 and 7. The first play is excluded from the repeats because a distance of 0
// would match.
bool RatingPromptIsDue(const UserData& u, const zelk::GameSettings& settings) {
    if (!settings.active_rating_app || u.isRated) return false;
    const int n = u.playTime, first = settings.level_active_rating_app;
    if (!u.ignoreFirstTime) return n == first;
    return n != first && CadenceMatches(n - first, settings.level_active_rating_app_circle_show);
}

// Shared with ChoosingRounds, so the checkpoints of the level and of its rounds land on one path.
void LogCheckpoint(int checkpoint) {
    zelk::GAManager::Checkpoint(GamePlayManager::kCheckpointPath, checkpoint);
}

// Does nothing without a flow; changes then stay in memory.
void GamePlayManager::Save() {
    if (gameManager) gameManager->SaveUserData();
}

// [SECTION] Loading

void GamePlayManager::GetData(UserData& data, GameFlow& manager, zelk::GameSettings& settings,
                              int popup_reward, int popup_reward_win, bool popupRewardState) {
    // Profile, flow and settings must all be stored before LoadGamePlayData, which dereferences
    // the three pointers without testing them.
    ReceiveData(data, manager);
    gameSettings = &settings;
    popup_reward_time = popup_reward;
    popup_reward_win_time = popup_reward_win;
    popup_reward_state = popupRewardState;
    LoadGamePlayData();
}

void GamePlayManager::LoadGamePlayData() {
    UserData& u = *userData;
    const zelk::GameSettings& settings = *gameSettings;
    // The interface gets its data first, because the steps below already draw through its panels.
    // The results part is passed along here, so AddLevelParts has to have run by now.
    ui.GetData(u, *gameManager, *this, results.get());

    // The connectivity gate: checked by the interface while the profile asks for it, open at
    // once when the settings do not ask for a check at login (or there is no interface).
    if (u.checkInternet && ui.connectivity) ui.connectivity->StartCheckingInternet();
    if (!u.checkInternet || !settings.check_internet_login_time || !ui.connectivity)
        hadInternet = true;
    // Written after both tests above, so this load goes by the value saved earlier and the current
    // setting takes effect at the next load.
    u.checkInternet = settings.check_internet_login_time;
    Save();

    // Entry 0 has to be the player; BotSpawner appends the bots behind it later.
    if (characterManager && !characters.empty()) {
        if (auto* player = dynamic_cast<Player*>(characters[0].get()))
            characterManager->GetPlayer(*player, _playerCamera.get(), this);
    }
    // Model, effects and picture go through the character manager, which drops such calls while it
    // has no player, so they must follow GetPlayer.
    LoadPlayerModel(*this);
    LoadPlayerEffect(*this);
    if (characterManager) characterManager->CallPlayerLoadImg(characterNameImg[0]);

    if (ui.settingsPanel) ui.settingsPanel->ShowSetting(u.sound, u.music);
    if (ui.homeScreen) ui.homeScreen->RenderUserData(u);
    if (ui.roundInterface) ui.roundInterface->RenderUserData(u);
    if (ui.rubyCounter) ui.rubyCounter->RenderRuby(u.currentRuby);
    // The ruler shows what the next map really asks for while a map is left to open, and the
    // fixed target the results fill towards once every map is open.
    const int maps = static_cast<int>(settings.open_map_require.size());
    // With three entries in open_map_require, currentMap 2 still shows the requirement of the next
    // map, while 3 switches to the fixed target.
    if (ui.roundInterface)
        ui.roundInterface->RenderNextMapProgress(
            u.currentMap < maps ? u.requiredUnlockNewMap : kLastMapsLikeRequire, u.maxLike);
    if (ui.homeScreen && u.showSuggestCustom) ui.homeScreen->ShowSuggestCustomizeUI();
    if (ui.upgrades) {
        ui.upgrades->ShowUpgradeRuby();
        ui.upgrades->ShowUpgradeLike();
    }
    LoadPlayerAnim(*this);
    // Set once the model, effects, picture and animations have all been requested.
    loadPlayerDone = true;

    // Features open up with the play count. Their panels come with their own managers; the
    // entry buttons show only where the panel is in the scene.
    if (ui.homeScreen) ui.homeScreen->ShowEntries(u.playTime, settings);
    if (u.playTime >= settings.level_active_daily) {
        const auto& claims = u.dailyRewardClaimState;
        // Days are counted from zero here: entry 1 is day 2 and entry 6 is day 7. The size test
        // comes first, so a shorter list opens no popup and is not read past its end.
        if (claims.size() > 6 && claims[1] != kDailyReceived && claims[6] != kDailyWaiting)
            StartRoutine(OpenDailyRewardWhenLoaded());
    }
    // The rating prompt opens itself when it hears that it is due.
    if (RatingPromptIsDue(u, settings)) game_events::Raise(RatingPromptDue{u.playTime});

    if (u.playTime == 2 && !u.logCheckPoint10) {
        LogCheckpoint(10);
        // The flag is saved with the profile, so loading the level again during play 2 does not
        // log the checkpoint twice.
        u.logCheckPoint10 = true;
        Save();
    }
}

// Holds the popup back until fakeLoadingDone is true. The panel is looked up after the wait, so
// one that is missing by then is skipped.
engine::Routine GamePlayManager::OpenDailyRewardWhenLoaded() {
    // A named awaiter: the compiler mishandles capturing temporaries inside co_await.
    engine::WaitUntil loaded([this] { return fakeLoadingDone; });
    co_await loaded;
    if (ui.dailyReward) ui.dailyReward->OnClickEntry(true);
}

void GamePlayManager::GetTopicData(const Topic& chosen, const TopicData& topics,
                                   const QueenEventData& queenEvent) {
    // Only the addresses are kept, so the topic, the topic data and the queen-event data must
    // outlive the level's use of them.
    topicData = &topics;
    topic = &chosen;
    queenEventData = &queenEvent;
    engine::Log("GamePlayManager: topic ", chosen.topicName);
    // Needs the profile for the inventory names, so GetData has to come before this call for the
    // cards to load.
    if (itemManager && uiItemPanel && userData) {
        itemManager->GetData(chosen, uiItemsHolder, *uiItemPanel, *this, itemPos, uiItems,
                             userData->inventoryNameList);
        // Loading follows GetData on the item manager, which hands it the topic, the holders and
        // the inventory it works from.
        itemManager->CallLoadItem();
    }
    if (mapManager) mapManager->SpawnLable(chosen, topics);
}

void GamePlayManager::MapLoaded(engine::GameObject& map) {
    // The map is bound before the flag is raised, so whoever waits for loadMapDone finds it bound.
    if (bindMap) bindMap(map);
    loadMapDone = true;
}

void GamePlayManager::FirstPlayCheck() {
    if (!userData) return;
    UserData& u = *userData;
    if (u.playTime == 1) {
        if (ui.homeScreen) ui.homeScreen->ShowUIFirstTime();
        LogCheckpoint(1);
    }
    // Logged once per profile, by a saved flag, in the same way as checkpoint 10.
    if (u.playTime == 2 && !u.logCheckPoint11) {
        LogCheckpoint(11);
        u.logCheckPoint11 = true;
        Save();
    }
}

// [SECTION] Start

void GamePlayManager::StartGame() {
    // The home screen goes with the first tap; a second one cannot restart the walk.
    if (gameStarted || !userData) return;
    // Raised before any of the work, so a second call returns at the guard above.
    gameStarted = true;
    if (characterManager) characterManager->CallPlayerStartGame();
    if (ui.homeScreen) ui.homeScreen->HideHomeUI();
    if (ui.likeCounter) ui.likeCounter->ShowLike();
    if (ui.rubyCounter) ui.rubyCounter->MoveRubyCounterUp();
    startGameTime = engine::WallClock::Now();
    zelk::GAManager::LogEvent("level_start", {{"level", topic ? topic->topicName : ""}});

    UserData& u = *userData;
    if (u.playTime == 1) {
        LogCheckpoint(2);
    } else if (!u.justLogCheckPoint) {
        u.justLogCheckPoint = true;
        // The number advances by 2 each time: a stored 0 becomes 2 and logs checkpoint 12, and the
        // next time it becomes 4 and logs 14. While justLogCheckPoint stays set, further starts
        // log nothing.
        u.logPlaytimeCheckPoint += 2;
        Save();
        LogCheckpoint(u.logPlaytimeCheckPoint + 10);
    }
}

// [SECTION] Bots

void GamePlayManager::PlayerReady() {
    if (!userData) return;
    const UserData& u = *userData;
    // The first play never gets the offer, even with an interval of -1. With an interval of 3 it
    // is due at plays 3 and 6, and 0 turns it off.
    if (popup_reward_state && u.playTime != 1 && CadenceMatches(u.playTime, popup_reward_time)) {
        // The reward offer of a model, an effect and a walk for an ad.
        levelStartRewardPopupDue = true;
        engine::Log("GamePlayManager: the level-start reward popup is due at play ", u.playTime);
        if (results) results->LoadPopupReward(0);
    }
    if (characterManager && characterManager->player) characterManager->player->AnimStop();
    // Runs whether or not the reward offer is due; the offer does not hold up the bots.
    if (botSpawner) botSpawner->SpawnBots();
}

void GamePlayManager::BotsReady() {
    if (characterManager) {
        // Starts at 1 because entry 0 is the player. Going in list order gives each bot the
        // contestant number that matches its index here, which the rating and the score panels
        // depend on.
        for (size_t k = 1; k < characters.size(); ++k) {
            if (auto* spawned = dynamic_cast<Bot*>(characters[k].get()))
                characterManager->GetBot(*spawned);
        }
    }
    StartRoutine(ShowGamePlay(kShowGamePlayDelay));
}

// The delay is waited for twice, first before the ads move and again before the topic appears, so
// the walk starts two delays after BotsReady.
engine::Routine GamePlayManager::ShowGamePlay(float delay) {
    co_await engine::Wait(delay);
    MyAdController::Instance().UpdateBannerPosition(kBannerTopCentre);
    // The native panel takes its in-play place.
    if (NativeTraveling* native = NativeTraveling::Instance()) native->HomeSceneTraveling(1);
    co_await engine::Wait(delay);
    if (ui.roundInterface && topic)
        ui.roundInterface->ShowTopic(topic->topicName, topic->topicIcon);
    if (characterManager) {
        characterManager->CallCharacterMoveForward();
        characterManager->CallCharacterTurnOffName();
    }
    // Started together with the walk, since these likes reward time spent walking.
    if (rounds) rounds->StartLikesByTime();
}

// [SECTION] Buttons

void GamePlayManager::EquipItemNow() {
    if (rounds) rounds->EquipItemNow();
}

void GamePlayManager::OnClickItem(int index) {
    if (itemManager) itemManager->OnClickItem(index);
}

void GamePlayManager::ShowSuggestCustomizeDone() {
    if (!userData) return;
    // Saved at once, because LoadGamePlayData reads this flag to decide whether to show the
    // suggestion again.
    userData->showSuggestCustom = false;
    Save();
}

void GamePlayManager::ShowUpgradeEffect() {
    if (characterManager && characterManager->player) characterManager->player->ShowUpgradeEffect();
}

void GamePlayManager::CombackHome() {
    if (!gameManager || !userData) return;
    // Home depends on the profile: a player who is queen returns to the queen-event scene, anyone
    // else to the level scene.
    gameManager->CallLoadScene(userData->youAreQueen ? kQueenEventScene : kGamePlayScene);
}

void GamePlayManager::GoCustomize() {
    if (gameManager) gameManager->CallLoadScene(kCustomizeScene);
}

void GamePlayManager::GoQueenEvent() {
    if (gameManager) gameManager->CallLoadScene(kQueenEventScene);
}

void GamePlayManager::ContinueRatingShow() {
    if (ratingShow) ratingShow->ContineStep2();
}

// Puts the four parts on the level's own object and links them both ways: each part gets the
// level, and the level gets each part. Call it once per level and before GetData, which passes the
// results part to the interface.
void AddLevelParts(GamePlayManager& level) {
    engine::GameObject& object = level.gameObject();
    auto* spawner = object.AddComponent<BotSpawner>();
    auto* rounds = object.AddComponent<ChoosingRounds>();
    auto* show = object.AddComponent<RatingShow>();
    auto* results = object.AddComponent<LevelResults>();
    // The parts read the level through this link without testing it, so it must be set before any
    // of them is used.
    spawner->level = rounds->level = show->level = results->level = &level;
    show->results = results;
    level.botSpawner = spawner;
    level.rounds = rounds;
    level.ratingShow = show;
    level.results = results;
}

void LoadPlayerModel(GamePlayManager& level) {
    CharacterManager* characterManager = level.characterManager.get();
    UserData* userData = level.userData;
    if (!characterManager || !userData) return;
    if (const auto& allModelData = level.allModelData) {
        // When the saved model is not in the catalogue, nothing is equipped and the figure keeps
        // the look it has.
        if (const ModelData* model = FindModel(*allModelData, userData->currentModel))
            characterManager->CallPlayerEquipModel(*model);
    }
    if (userData->getFirstNameTag) {
        characterManager->CallCharacterShowName(userData->userName, userData->nameTagPath);
    } else if (Player* player = characterManager->player.get()) {
        // Until the player has earned a name tag, the plate shows the name alone ("You"), as the
        // bots' plates show theirs: the player is told apart from them at a glance.
        player->SetCharacterName(userData->userName);
    }
}

void LoadPlayerEffect(GamePlayManager& level) {
    CharacterManager* characterManager = level.characterManager.get();
    UserData* userData = level.userData;
    if (!characterManager || !userData) return;
    const UserData& u = *userData;
    // Pairs each kind of effect with its saved id, so the three slots share one loop; an id of -1
    // means nothing is worn there.
    const std::pair<EffectType, int> worn[] = {{EffectType::Body, u.currentEffectBody},
                                               {EffectType::Blink, u.currentEffectBlink},
                                               {EffectType::Foot, u.currentEffectFoot}};
    for (auto [type, id] : worn) {
        if (id != -1) characterManager->CallPlayerEquipEffect(type, EffectAddress(type, id));
    }
}

void LoadPlayerAnim(GamePlayManager& level) {
    CharacterManager* characterManager = level.characterManager.get();
    UserData* userData = level.userData;
    if (!characterManager || !userData) return;
    // The idle is drawn anew at each load, 0 or 1, while the win and walk come from the profile: a
    // saved walk of 3 asks for "CatWalk 3". The losing animation is the same for everyone.
    int idle = engine::Random::Range(0, 2);
    characterManager->CallPlayerLoadAnim(engine::Str("Win ", userData->currentWinAnim), "Lose 0",
                                         engine::Str("Idle ", idle),
                                         engine::Str("CatWalk ", userData->currentWalkAnim));
}
