/*
 * Runs the game headless under a scripted player and keeps a second set of books beside the
 * profile. RunAutoplay steps the session, collects payments and purchases through event
 * subscriptions and the player's counters, and folds them into a ProfileExpectations when a
 * level's scene has gone. BrokenInvariant then compares the saved profile with those expectations,
 * and the first mismatch ends the run with status 1. The baselines are read from the profile
 * before the first level, so a used profile works as well as a new one. After the session quits,
 * PrintReport and AdTally turn what was gathered into the closing summary.
 */
#include "app/autoplay.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "ads_game/game_ads.h"
#include "app/app_session.h"
#include "core/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/str.h"
#include "engine/ui/ui.h"
#include "level/character_manager.h"
#include "level/game_play_manager.h"
#include "level/level_results.h"
#include "level/score_manager.h"
#include "queen_event/queen_road.h"
#include "records/catalogue.h"
#include "records/game_events.h"
#include "records/user_data.h"
#include "retention/daily_reward.h"
#include "scenes/game_scenes.h"
#include "sdk/analytics/analytics.h"
#include "sdk/attribution/attribution.h"
#include "ui/home_upgrades.h"
#include "zelk/ads/ad_events.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/notification_center.h"

namespace app {

namespace {

// The level after which the memory in use is taken as the base of the report's comparison.
constexpr int kMemoryBaseLevel = 20;

// The process's resident memory in KiB (VmRSS of /proc/self/status); 0 where that is not known.
long ResidentKiB() {
    // Reads the status file line by line until the VmRSS line matches; sscanf returns 1 for no
    // other line, because the literal prefix has to match before a number is stored. If no line
    // matches, kib keeps its 0.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
    }
    std::fclose(status);
    return kib;
}

// What the ads manager told of the run's ads: shows by kind, impressions of the views, the
// rewards paid and the rewarded requests refused. Kept across scene loads.
struct AdTally : engine::Component, zelk::IAdsManagerObserver {
    // Each handler below adds one per notification and ignores its contents, so these are counts
    // of events, not of distinct ads.
    int interstitials = 0, rewarded = 0, appOpen = 0, banners = 0, mrecs = 0, natives = 0;
    int rewards = 0, refused = 0;

    void OnInterAdShowSuccess(const zelk::Notification&) override { ++interstitials; }
    void OnRewardedAdShowSuccess(const zelk::Notification&) override { ++rewarded; }
    void OnAppOpenAdShowSuccess(const zelk::Notification&) override { ++appOpen; }
    void OnBannerAdImpression(const zelk::Notification&) override { ++banners; }
    void OnMRecAdImpression(const zelk::Notification&) override { ++mrecs; }
    void OnNativeAdImpression(const zelk::Notification&) override { ++natives; }
    void OnRewardedAdReceivedReward(const zelk::Notification&) override { ++rewards; }
    void OnRewardedAdNotAvailable(const zelk::Notification&) override { ++refused; }

    // The tally lives on an object of its own that scene loads leave alone; otherwise its counts
    // would end with the scene it was created in. It is registered under each name in AllEvents,
    // so a newly overridden handler needs no extra registration if its event is in that list.
    static AdTally* Create() {
        engine::GameObject* object = engine::GameObject::Create("Autoplay Ad Tally");
        engine::DontDestroyOnLoad(object);
        auto* tally = object->AddComponent<AdTally>();
        for (std::string_view name : zelk::IAdsManagerObserver::AllEvents())
            zelk::AdsManager::NotificationCenter().AddObserver(tally, std::string(name));
        // The native panel's own handler posts its impressions on the services' centre.
        zelk::NotificationCenter::DefaultCenter().AddObserver(
            tally, zelk::IAdsManagerObserver::Events::OnNativeAdImpression);
        return tally;
    }
    void Print() const {
        // Revenue comes from the attribution recorder's reports rather than from the counters, so
        // it covers what was reported there, whichever ad kind it came from.
        double revenue = 0;
        for (const sdk::AdRevenueReport& report : sdk::Attribution::Recorder().revenues())
            revenue += report.revenue;
        std::printf(
            "  ads shown: interstitial %d, rewarded %d (%d paid, %d refused), app-open %d\n",
            interstitials, rewarded, rewards, refused, appOpen);
        std::printf("  ad impressions: banner %d, MREC %d, native %d; revenue reported %.4f\n",
                    banners, mrecs, natives, revenue);
    }
};

// A level that has not finished after this much game time is stuck.
constexpr double kLevelTimeout = 600;

// What a level showed when its rating show ended.
struct LevelResult {
    std::string topic;
    // 0 stands for a level whose character manager was absent when the result was taken.
    int place = 0;  // 1 to 4
    int score = 0;
    int likes = 0;
    // Taken from the level's session rubies, then doubled at the level's end if the x2 offer paid.
    int paid = 0;
};

// Stops at the first bad entry and names its index; an empty string means the list holds, and an
// empty list always does.
std::string OwnershipFault(const char* field, const std::vector<int>& owned) {
    for (size_t i = 0; i < owned.size(); ++i) {
        if (owned[i] != 0 && owned[i] != 1)
            return engine::Str(field, "[", i, "]: ", owned[i], ", should be 0 or 1");
    }
    return "";
}

// `current` must be an owned entry of `owned` (or -1 when `noneAllowed`).
std::string ChoiceFault(const char* field, int current, const std::vector<int>& owned,
                        bool noneAllowed) {
    // -1 has to be accepted before the range test, which would reject it as negative.
    if (noneAllowed && current == -1) return "";
    // The bounds are tested before the entry is read, so a bad index from the profile gives a
    // fault text instead of a read outside the list.
    if (current < 0 || current >= static_cast<int>(owned.size()) || owned[size_t(current)] != 1)
        return engine::Str(field, ": ", current, ", should be an owned entry");
    return "";
}

void PrintReport(const std::vector<LevelResult>& results, const std::vector<int>& mapUnlocks,
                 const std::vector<int>& topicUnlocks, const std::vector<double>& wallet,
                 const std::vector<long>& memoryKiB) {
    // With no finished level there is nothing to average, and the divisions by n below would
    // divide by zero.
    if (results.empty()) return;
    std::array<int, 4> places{};
    double likes = 0;
    for (const LevelResult& r : results) {
        // A place of 0 falls in no bucket but its level still counts in n, so the four percentages
        // can add up to less than 100.
        if (r.place >= 1 && r.place <= 4) ++places[size_t(r.place - 1)];
        likes += r.likes;
    }
    const double n = static_cast<double>(results.size());
    std::printf("balance over %zu levels:\n", results.size());
    std::printf("  places: 1st %d (%.0f%%), 2nd %d (%.0f%%), 3rd %d (%.0f%%), 4th %d (%.0f%%)\n",
                places[0], 100 * places[0] / n, places[1], 100 * places[1] / n, places[2],
                100 * places[2] / n, places[3], 100 * places[3] / n);
    std::printf("  average likes: %.1f\n", likes / n);
    // Turns a list of level numbers into a rate over the whole run: unlocks at levels 4, 9 and 15
    // of a 30-level run print as one per 10.0 levels. The empty case is split off because the rate
    // divides by the list's size.
    auto perUnlock = [&](const char* what, const std::vector<int>& at) {
        std::string list;
        for (int level : at)
            list += engine::Str(list.empty() ? "" : ", ", level);
        if (at.empty()) {
            std::printf("  %s unlocks: none\n", what);
        } else {
            std::printf("  %s unlocks: %zu, one per %.1f levels (at levels %s)\n", what, at.size(),
                        n / static_cast<double>(at.size()), list.c_str());
        }
    };
    perUnlock("map", mapUnlocks);
    perUnlock("topic", topicUnlocks);
    std::printf("  wallet:");
    // Samples about ten points whatever the run's length, and each level when there are fewer than
    // twenty. For 25 levels the step is 2, so levels 2, 4 and so on to 24 are printed and the 25th
    // is not.
    const size_t step = std::max<size_t>(1, wallet.size() / 10);
    for (size_t i = step - 1; i < wallet.size(); i += step)
        std::printf(" %zu:%.0f", i + 1, wallet[i]);
    std::printf("\n");
    std::printf("  memory in use (MiB):");
    // Reuses the wallet's step: both lists get one entry per level, so the two curves are sampled
    // at the same levels.
    for (size_t i = step - 1; i < memoryKiB.size(); i += step)
        std::printf(" %zu:%.1f", i + 1, double(memoryKiB[i]) / 1024);
    std::printf("\n");
    // Strictly more entries than the base level are needed, so that the base and the last value
    // come from different levels. Entry 19 is level 20; a base of 100000 KiB and a last value of
    // 103000 KiB print as +3.0%.
    if (memoryKiB.size() > size_t(kMemoryBaseLevel)) {
        const long base = memoryKiB[kMemoryBaseLevel - 1], last = memoryKiB.back();
        std::printf("  memory in use: %ld KiB after level %d, %ld KiB after level %zu (%+.1f%%)\n",
                    base, kMemoryBaseLevel, last, memoryKiB.size(),
                    100.0 * double(last - base) / double(base));
    }
}

}  // namespace

std::optional<ScriptedPlayer::Policy> ParsePolicy(std::string_view text) {
    using Policy = ScriptedPlayer::Policy;
    // The match is exact and case-sensitive, so "Best" gives nullopt.
    if (text == "best") return Policy::Best;
    if (text == "worst") return Policy::Worst;
    if (text == "random") return Policy::Random;
    if (text == "idle") return Policy::Idle;
    return std::nullopt;
}

// Checks run in a fixed order and the first fault is returned, so a profile with several faults
// reports one. The ownership lists come before the choices that index them, which means a
// malformed list is named ahead of a choice that points into it.
std::string BrokenInvariant(const UserData& u, const ProfileExpectations& expected) {
    for (const std::string& fault :
         {OwnershipFault("activeModel", u.activeModel),
          OwnershipFault("activeEffectBody", u.activeEffectBody),
          OwnershipFault("activeEffectBlink", u.activeEffectBlink),
          OwnershipFault("activeEffectFoot", u.activeEffectFoot),
          OwnershipFault("winAnimState", u.winAnimState),
          OwnershipFault("walkAnimState", u.walkAnimState),
          ChoiceFault("currentModel", u.currentModel, u.activeModel, false),
          ChoiceFault("currentEffectBody", u.currentEffectBody, u.activeEffectBody, true),
          ChoiceFault("currentEffectBlink", u.currentEffectBlink, u.activeEffectBlink, true),
          ChoiceFault("currentEffectFoot", u.currentEffectFoot, u.activeEffectFoot, true),
          ChoiceFault("currentWinAnim", u.currentWinAnim, u.winAnimState, false),
          ChoiceFault("currentWalkAnim", u.currentWalkAnim, u.walkAnimState, false)}) {
        if (!fault.empty()) return fault;
    }
    // Compared without slack, unlike the ledger check that follows, whose tolerance grows with the
    // wallet: 0.01 at 0 rubies, 0.06 at 5000.
    if (u.currentRuby < 0) return engine::Str("currentRuby: ", u.currentRuby, ", negative");
    // Pieces of a payment are fractions of it; their sum may differ from it in the last bits.
    if (std::abs(u.currentRuby - expected.wallet) > 0.01 * (1 + expected.wallet / 1000))
        return engine::Str("currentRuby: ", u.currentRuby, ", should be ", expected.wallet);
    // The count has to match exactly: a draw the player did not count, or a counted draw the
    // profile missed, shows up here even if the wallet agrees.
    if (u.randomBuyCount != expected.randomBuyCount)
        return engine::Str("randomBuyCount: ", u.randomBuyCount, ", should be ",
                           expected.randomBuyCount, " (one more per draw bought)");
    if (u.playTime != expected.playTime)
        return engine::Str("playTime: ", u.playTime, ", should be ", expected.playTime);
    // With a topicCount of 0, as when the topic data is absent, any entry at all is a fault.
    for (size_t i = 0; i < u.topicUnlockList.size(); ++i) {
        const int topic = u.topicUnlockList[i];
        if (topic < 0 || topic >= expected.topicCount)
            return engine::Str("topicUnlockList[", i, "]: ", topic, ", should be 0 to ",
                               expected.topicCount - 1);
    }
    if (u.currentMap < 1 || u.currentMap > expected.mapCount)
        return engine::Str("currentMap: ", u.currentMap, ", should be 1 to ", expected.mapCount);
    if (expected.dailyDays > 0) {
        // A day past today has not come, unless the clock went back since it came (a run after
        // one that skipped days); days past the calendar's end never come.
        const int today = daily_calendar::Today(u, expected.now);
        for (int k = 0; k < static_cast<int>(u.dailyRewardClaimState.size()); ++k) {
            const int state = u.dailyRewardClaimState[size_t(k)];
            if (state < 0 || state > daily_calendar::kClaimed)
                return engine::Str("dailyRewardClaimState[", k, "]: ", state, ", should be 0 to 3");
            // With today at 4, a state other than kNotCome at index 5 is a fault unless the clock
            // went back. An index at or past dailyDays is a fault in either case.
            if (state != daily_calendar::kNotCome &&
                (k >= expected.dailyDays || (k > today && !expected.clockWentBack)))
                return engine::Str("dailyRewardClaimState[", k, "]: ", state, " on day ", today + 1,
                                   " of the calendar, should be 0");
        }
    }
    // -1 is a valid index here, so a chain of 3 gifts allows -1 to 2.
    if (expected.onlineGifts > 0 &&
        (u.onlineRewardSessionIndex < -1 || u.onlineRewardSessionIndex >= expected.onlineGifts))
        return engine::Str("onlineRewardSessionIndex: ", u.onlineRewardSessionIndex,
                           ", should be -1 to ", expected.onlineGifts - 1);
    for (size_t t = 0; t < u.achievementPlayTimeStates.size(); ++t) {
        if (u.achievementPlayTimeStates[t] < -1)
            return engine::Str("achievementPlayTimeStates[", t,
                               "]: ", u.achievementPlayTimeStates[t], ", should be -1 or more");
    }
    for (size_t t = 0; t < u.achievementItemColectStates.size(); ++t) {
        const int state = u.achievementItemColectStates[t];
        if (state != 0 && state != -1)
            return engine::Str("achievementItemColectStates[", t, "]: ", state,
                               ", should be 0 or -1");
    }
    if (u.currentRank < 0 || u.currentRank > queen_road::kQueenRank)
        return engine::Str("currentRank: ", u.currentRank, ", should be 0 to ",
                           queen_road::kQueenRank);
    // Only the sum is checked, so stars may move from waiting to banked at any time without
    // upsetting it.
    if (u.currentStar + u.newStar != expected.stars)
        return engine::Str("currentStar + newStar: ", u.currentStar, " + ", u.newStar,
                           ", should be ", expected.stars);
    // With an empty rank list, -1 is the one value accepted.
    if (u.nameTagIndex < -1 || u.nameTagIndex >= expected.rankCount)
        return engine::Str("nameTagIndex: ", u.nameTagIndex, ", should be -1 to ",
                           expected.rankCount - 1);
    return "";
}

// Each pass of the main loop advances the game, then works through a level's stages: notice its
// manager, copy its result when the rating show is done, wait for the scene to go, then settle the
// books and check the profile. Most passes end early at one of the continue statements.
int RunAutoplay(int levels, ScriptedPlayer::Policy policy, uint64_t seed, double daysPerLevel) {
    // The wall clock follows the game's time from here, plus the days the levels skip.
    const engine::DateTime clockStart = engine::WallClock::Now();
    // Installed before the session is created, so that its start-up already runs on the controlled
    // clock.
    engine::FakeWallClock wallClock(clockStart);
    double daysSkipped = 0;
    AppSession session(AppSession::Kind::Headless);
    // A failed start returns 1 at once, with no report.
    if (session.Init() != AppSession::InitResult::Ready) return 1;
    session.LoadScenes(RegisterGameScenes);
    // The player gets a callback to step the session, so game time can also move on inside its own
    // actions and not just in the loop below.
    ScriptedPlayer player([&session] { session.Step(); }, ScriptedPlayer::Goal::Levels, policy,
                          seed);

    ProfileExpectations expected;
    bool started = false;
    engine::Ref<GamePlayManager> level;
    // Holds a level's result from the end of its rating show until its scene has gone; being
    // filled also marks that the copy has been made.
    std::optional<LevelResult> result;
    std::vector<LevelResult> results;
    std::vector<int> mapUnlocks, topicUnlocks;
    std::vector<double> wallet;
    int mapBefore = 0;
    int topicsBefore = 0;
    size_t topicListBefore = 0;
    int likeBonus = 0, rubyBonus = 0;  // the bonus levels the wallet has paid for so far
    int likeLevelsBought = 0;
    // The player reports totals for the run, so the last values seen are kept here and the
    // difference is charged to each level.
    double drawsPaid = 0;  // what the player had paid for draws at the last level's end
    int drawsBought = 0;
    double levelStart = 0;
    int status = 0;
    std::vector<long> memoryKiB;  // after each level
    // What the reward features paid, and what they were claimed for.
    struct Claims {
        // The same struct serves as the run's totals and as one level's share.
        int days = 0, gifts = 0, achievements = 0;
        // In the run's instance this is not a total: it gathers rubies since the last settled
        // level and is emptied at each settlement.
        double rubies = 0;
    } claims;
    game_events::Subscription claimed =
        game_events::Subscribe<CurrencyChanged>([&claims](const CurrencyChanged& e) {
            if (e.currency != Currency::Ruby) return;
            // Rubies from any other source are left out here. A level's own pay reaches the ledger
            // through LevelResult, so adding its events as well would count it twice.
            if (e.source == "DailyReward" || e.source == "OnlineReward" ||
                e.source == "AchievementReward")
                claims.rubies += e.change;
        });
    sdk::AnalyticsRecorder& analytics = sdk::Analytics::Recorder();
    // The queen road: visits, and the stars paid and spent on the queen's fresh start.
    int queenVisits = 0;
    int starsPaid = 0, starsRestarted = 0;
    game_events::Subscription onScene =
        game_events::Subscribe<SceneEntered>([&queenVisits](const SceneEntered& e) {
            if (e.buildIndex == kQueenEventScene) ++queenVisits;
        });
    // Keeps the star ledger from currency events. A spend that leaves the rank above 0 is not
    // deducted, because the check compares banked and waiting stars together.
    game_events::Subscription onStars =
        game_events::Subscribe<CurrencyChanged>([&](const CurrencyChanged& e) {
            if (e.currency != Currency::Star) return;
            if (e.change > 0) starsPaid += static_cast<int>(e.change);
            // Only the queen's fresh start lands a move on rank 0: her stars are not banked.
            const GameManager* gm = GameManager::FindInstance();
            // The change is negative here, so subtracting it raises the total: a change of -12
            // adds 12.
            if (e.change < 0 && gm && gm->userData && gm->userData->currentRank == 0)
                starsRestarted -= static_cast<int>(e.change);
        });
    int starsBefore = 0;
    engine::Ref<AdTally> ads;
    // The x2 rubies offer of this level paid: its rubies came twice over.
    bool doubled = false;
    // Sets a flag rather than doubling at once, since the event may arrive before or after the
    // result is copied; the flag is applied when the level is settled.
    game_events::Subscription earned =
        game_events::Subscribe<AdRewardEarned>([&doubled](const AdRewardEarned& e) {
            if (e.placement == PlacementName(AdPlacement::ClaimDoubleRuby)) doubled = true;
        });
    while (static_cast<int>(results.size()) < levels && !engine::Application::QuitRequested()) {
        // The loop steps the session itself only when the player's Act returns false.
        if (!player.Act()) session.Step();
        // The time is computed afresh from the start instead of being added up pass by pass. At
        // half a day per level, four settled levels put the clock 172800 seconds ahead of game
        // time.
        wallClock.Set(clockStart.AddSeconds(session.now() + daysSkipped * 86400));
        GameManager* gm = GameManager::FindInstance();
        UserData* profile = gm ? gm->userData.get() : nullptr;
        // Until the game manager and its profile exist there is nothing to take baselines from or
        // to check.
        if (!profile) continue;
        // Waits for the ads manager to exist, because the tally registers on its notification
        // centre; the filled reference keeps it from being created twice.
        if (!ads && zelk::AdsManager::HasInstance()) ads = AdTally::Create();
        if (!started) {
            // What the profile held before the first level: the run counts from there.
            started = true;
            // These values must be read before any level is settled: later checks compare against
            // them plus the changes seen since, so a late reading would hide or double a payment.
            expected.playTime = profile->playTime;
            expected.wallet = profile->currentRuby;
            expected.mapCount =
                static_cast<int>(zelk::GameSettings::Instance().open_map_require.size());
            expected.topicCount =
                gm->topicData ? static_cast<int>(gm->topicData->topics.size()) : 0;
            mapBefore = profile->currentMap;
            topicsBefore = profile->topicUnlockIndex;
            topicListBefore = profile->topicUnlockList.size();
            if (gm->dailyRewardData)
                expected.dailyDays = daily_calendar::DayCount(*gm->dailyRewardData, *profile);
            // A calendar that had reached further than today (an earlier run's skipped days).
            const int today = daily_calendar::Today(*profile, engine::WallClock::Now());
            // Any state already set beyond today means the profile was used under a later clock.
            // The lower bound of 0 keeps the index valid when today is negative.
            for (int k = std::max(0, today + 1);
                 k < static_cast<int>(profile->dailyRewardClaimState.size()); ++k)
                expected.clockWentBack |= profile->dailyRewardClaimState[size_t(k)] != 0;
            if (gm->onlineRewardData)
                expected.onlineGifts =
                    static_cast<int>(gm->onlineRewardData->onceOnlineReward.size());
            // Starting from the bonus levels already owned keeps earlier runs' purchases from
            // being charged to this one.
            likeBonus = profile->bonusLikeCost;
            rubyBonus = profile->bonusRubyCost;
            expected.randomBuyCount = profile->randomBuyCount;
            starsBefore = profile->currentStar + profile->newStar;
            expected.rankCount =
                gm->queenEventData ? static_cast<int>(gm->queenEventData->rank.size()) : 0;
        }
        // Nothing in the loop clears this reference, so the settlement below relies on it testing
        // false once the level's manager has been destroyed.
        if (!level && gm->gamePlayManager) {
            level = gm->gamePlayManager;
            // Restarts the timeout, so time spent on the way into a level does not count against
            // the level itself.
            levelStart = session.now();
        }
        // The copy is made while the level's managers still exist, and once per level, because a
        // filled result blocks a second one.
        if (level && level->ratingShowDone && !result) {
            LevelResult r;
            r.topic = level->topic ? level->topic->topicName : "";
            // playerRank counts from 0, so a rank of 0 is first place.
            r.place = level->characterManager ? level->characterManager->playerRank + 1 : 0;
            r.score = level->scoreManager ? level->scoreManager->playerScore : 0;
            r.likes = level->like;
            r.paid = level->results ? level->results->sessionRuby : 0;
            result = r;
        }
        // Measured in session time, which the skipped days do not touch. Since settling a level
        // also restarts the count, a player who never gets into the next level is caught as well.
        if (session.now() - levelStart > kLevelTimeout) {
            std::printf("level %zu: stuck after %.0f s of game time\n", results.size() + 1,
                        kLevelTimeout);
            // Prints the state of each result button to show where the player was held up. A
            // missing button is ruled out first, as the later tests use the pointer.
            for (const char* path : kResultButtonPaths) {
                engine::GameObject* button = FindControl(path);
                std::printf("  %s: %s\n", path,
                            !button                        ? "not in the scene"
                            : !button->activeInHierarchy() ? "hidden"
                            : engine::IsTappable(*button)  ? "can be tapped"
                                                           : "shown, cannot be tapped");
            }
            status = 1;
            break;
        }
        // Settling needs both: the scene gone and a result copied from it. A level still loaded or
        // a home screen with no result pending goes round again.
        if (level || !result) continue;

        // The level's scene has gone: every ruby of it is in the wallet.
        LevelResult& r = results.emplace_back(*result);
        result.reset();
        // Doubled before the ledger uses it: a level that paid 120 with the offer taken is
        // expected to have added 240. The flag is then cleared so that it cannot carry over to the
        // next level.
        if (doubled) r.paid *= 2;
        doubled = false;
        levelStart = session.now();
        expected.playTime += 1;
        // Reads the claimed rubies before they are moved out and zeroed a few lines down; in the
        // other order the ledger would miss them.
        expected.wallet += r.paid + claims.rubies;
        expected.now = engine::WallClock::Now();
        // The claims the reward features reported since the last level (the recorder keeps the
        // newest events only, so it is read and cleared level by level).
        Claims level;
        // Takes this level's rubies and leaves 0 behind, so each claim enters the books once.
        level.rubies = std::exchange(claims.rubies, 0);
        for (const sdk::AnalyticsEvent& e : analytics.events()) {
            // Each comparison adds 1 when the name matches and 0 when it does not.
            level.days += e.name == "daily_reward_ads_unlock";
            level.gifts += e.name == "online_reward_ads_unlock";
            level.achievements += e.name == "achievement_ads_unlock";
        }
        analytics.Clear();
        claims.days += level.days;
        claims.gifts += level.gifts;
        claims.achievements += level.achievements;
        // Takes effect when the clock is next set, so the check at the end of this pass still uses
        // the day the level ended on.
        daysSkipped += daysPerLevel;
        // Every bonus level bought since the last level was paid at its price.
        for (; likeBonus < profile->bonusLikeCost; ++likeBonus) {
            // The price is looked up by the bonus level held before the purchase: going from 3 to
            // 5 charges the prices for 3 and 4.
            expected.wallet -= HomeUpgrades::LikeBonusPrice(likeBonus);
            ++likeLevelsBought;
        }
        for (; rubyBonus < profile->bonusRubyCost; ++rubyBonus)
            expected.wallet -= HomeUpgrades::RubyBonusPrice(rubyBonus);
        // The wardrobe's draws since the last level, at the prices their button showed.
        if (player.drawsBought() != drawsBought)
            std::printf("  before level %zu the wardrobe drew %d model(s); model %d worn since\n",
                        results.size(), player.drawsBought() - drawsBought, profile->currentModel);
        // Charges the difference in the totals, so 300 before and 500 now takes 200 off. The saved
        // totals must be updated after this line and the count below, or the differences would be
        // zero.
        expected.wallet -= player.drawsPaid() - drawsPaid;
        expected.randomBuyCount += player.drawsBought() - drawsBought;
        drawsPaid = player.drawsPaid();
        drawsBought = player.drawsBought();
        // Rebuilt from the starting stars and the running totals at each level, so unlike the
        // wallet it must not be added to.
        expected.stars = starsBefore + starsPaid - starsRestarted;
        const int n = static_cast<int>(results.size());
        std::printf(
            "level %d: topic %s, place %d, score %d, likes %d, rubies paid %d, wallet %.0f\n", n,
            r.topic.c_str(), r.place, r.score, r.likes, r.paid,
            static_cast<double>(profile->currentRuby));
        if (level.days + level.gifts + level.achievements > 0)
            std::printf(
                "level %d: rewards claimed %.0f rubies, %d daily days, %d online gifts, %d "
                "achievement gifts\n",
                n, level.rubies, level.days, level.gifts, level.achievements);
        // Pushes the line out now, so that progress can be seen while a long run is still going
        // and is not lost if the process dies later.
        std::fflush(stdout);
        // The wallet and memory lists grow together, one entry per settled level, which lets the
        // report read the index as a level number.
        wallet.push_back(profile->currentRuby);
        memoryKiB.push_back(ResidentKiB());
        if (profile->currentMap != mapBefore) mapUnlocks.push_back(n);
        // A topic unlocked: the unlock order moved on and the topic joined the list (once every
        // topic is open, every win moves the order on without one).
        if (profile->topicUnlockIndex != topicsBefore &&
            profile->topicUnlockList.size() != topicListBefore)
            topicUnlocks.push_back(n);
        // The saved values move forward only after the comparisons above; updating them earlier
        // would hide each unlock.
        topicListBefore = profile->topicUnlockList.size();
        mapBefore = profile->currentMap;
        topicsBefore = profile->topicUnlockIndex;
        // Comes last, when every expectation has been brought up to this level. A fault stops the
        // run here, because later levels would build on a profile already known to be wrong.
        if (std::string fault = BrokenInvariant(*profile, expected); !fault.empty()) {
            std::printf("level %d broke the profile: %s\n", n, fault.c_str());
            status = 1;
            break;
        }
    }
    // Built before the session quits, while the profile can still be reached, and printed after
    // the balance report.
    std::string queenLine;
    if (const GameManager* gm = GameManager::FindInstance(); gm && gm->userData) {
        queenLine = engine::Str("  queen road: ", queenVisits, " visits, rank ",
                                gm->userData->currentRank, ", ", gm->userData->currentStar,
                                " stars banked, ", gm->userData->newStar, " waiting\n");
    }
    session.Quit();
    PrintReport(results, mapUnlocks, topicUnlocks, wallet, memoryKiB);
    std::printf("  rewards claimed: %d daily days, %d online gifts, %d achievement gifts\n",
                claims.days, claims.gifts, claims.achievements);
    if (likeLevelsBought > 0) std::printf("  like bonus levels bought: %d\n", likeLevelsBought);
    if (player.wardrobeVisits() > 0)
        std::printf("  wardrobe visits: %d, draws bought: %d for %.0f rubies\n",
                    player.wardrobeVisits(), player.drawsBought(), player.drawsPaid());
    // Left out when no level finished, as the balance report is.
    if (!results.empty()) std::fputs(queenLine.c_str(), stdout);
    if (ads && !results.empty()) ads->Print();
    return status;
}

}  // namespace app
