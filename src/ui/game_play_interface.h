// The game-play scene's interface: one presenter per panel of content/Layouts/GamePlay.json,
// each bound to its own subtrees and owning only their nodes, and the links between them (the
// home screen opens the settings and lists the reward features' entries; the upgrades show the
// wallet on the ruby counter; the round's banner and the win screen move the like counter). The
// scene builds it once and hands it to the level; tests build it on the shipped layout the same
// way. Of the layout's panels, Names and RubyFlight belong to the scene and the level, and the
// cards of Cards to the item stations.
#pragma once

#include "engine/core/object.h"

struct UserData;
class ConnectivityPanel;
class EntryPanel;
class GameFlow;
class GamePlayActions;
class RewardClaims;
class GamePlaySound;
class HomeScreen;
class HomeUpgrades;
class LikeCounter;
class ResultScreens;
class RewardOffer;
class RoundInterface;
class RubyCounter;
class SettingsPanel;

// The presenters the level talks to. Any may be empty (the flow's tests start a bare level).
struct GamePlayInterface {
    engine::Ref<HomeScreen> homeScreen;
    engine::Ref<EntryPanel> dailyReward;  // the level may open it as the loading screen closes
    engine::Ref<EntryPanel> onlineReward;
    engine::Ref<EntryPanel> achievements;
    engine::Ref<HomeUpgrades> upgrades;
    engine::Ref<SettingsPanel> settingsPanel;
    engine::Ref<RubyCounter> rubyCounter;
    engine::Ref<LikeCounter> likeCounter;
    engine::Ref<RoundInterface> roundInterface;
    engine::Ref<ResultScreens> resultScreens;
    engine::Ref<RewardOffer> rewardOffer;
    engine::Ref<ConnectivityPanel> connectivity;

    // The level has its profile: the presenters' taps reach `level` from now on, and the home
    // screen's entries, the upgrades and the settings get the profile and the flow that saves it;
    // `claims` (the level's results) takes the reward offer's claims (null: none).
    void GetData(UserData& profile, GameFlow& flow, GamePlayActions& level,
                 RewardClaims* claims) const;
    // The level's sounds: the upgrades play their sounds and the settings flip their switches
    // through `sound`.
    void BindSound(GamePlaySound& sound) const;
};

// Creates the presenters, each on an object of its own named after it, with the entries of the
// daily reward, the online gift and the achievements registered with the home screen, and binds
// them to the game-play layout `layout`; with no layout (it failed to load, which was logged)
// they are created unbound and their operations do nothing.
GamePlayInterface BuildGamePlayInterface(engine::GameObject* layout);
