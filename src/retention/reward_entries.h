// What the daily reward, the online gifts and the achievements share: granting one reward line
// (ItemReward) to the player, showing it as an entry of a reward list, and the countdown text.
//
// A reward entry is a node with six children by position, all hidden in its template: 0 the
// picture, 1 the ruby icon, 2 the ruby amount, 3 the topic label, 4 the topic picture, 5 the kind
// label. A ruby entry shows 1, 2 and 5 ("Diamonds"); an effect 0 and 5 ("Effect"); an item 0 (the
// item's own picture), 3 and 4. Model and animation lines are neither shown nor granted.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/wallclock.h"

struct ItemReward;
struct TopicData;
struct UserData;
class GameFlow;

namespace retention {

// Whether a grant tells the other features about an item it gave (ItemGranted): the daily
// reward and the online gifts do, so that the achievements open a collection slot at once.
enum class ItemNotice { Raise, Quiet };

// Grants `reward` to the player of `profile`: rubies through the flow's wallet (reported as
// earned from `source`), an effect unlocked and worn, an item's name added to the inventory when
// it is not there yet (saved). Raises ItemGranted for an effect, and for an item whether it was
// new or not when `notice` says so. Returns false for the kinds that grant nothing.
bool GrantReward(const ItemReward& reward, UserData& profile, GameFlow& flow,
                 std::string_view source, ItemNotice notice);

// Marks effect `id` of `type` owned and worn, and saves; an id outside the ownership array is
// logged and changes nothing.
void UnlockEffect(UserData& profile, GameFlow& flow, int id, int type);

// True for the kinds a reward list shows (rubies, items and effects).
bool IsShownReward(const ItemReward& reward);

// A copy of `entryTemplate` under `parent`, shown and filled for `reward` (`topicIcon`: the
// picture of the item's topic, "" for none); null for a kind that is not shown.
engine::GameObject* AddRewardEntry(const engine::GameObject& entryTemplate,
                                   engine::GameObject& parent, const ItemReward& reward,
                                   std::string_view topicIcon);
// The picture of the topic named `topicName` (its icon), "" when there is none.
std::string TopicIcon(const TopicData* topics, std::string_view topicName);
// Destroys every child of `parent` now.
void ClearChildren(engine::GameObject& parent);

// "hh:mm:ss" of the time left until `end` (two digits each, hours past 99 in full); "00:00:00"
// once it has passed.
std::string CountdownText(engine::DateTime now, engine::DateTime end);

// The entries under `list` pop in one after another with the claim's sound, and a ruby entry
// sends a few rubies flying to `counter` (the home screen's ruby counter; null: none fly). The
// rubies are in the wallet already: the flight only shows where they went.
void CelebrateRewards(engine::GameObject& list, engine::GameObject* counter);

}  // namespace retention
