/*
 * Checks the content under a root folder and gathers everything it finds in one list of
 * ContentProblems. LoadCatalogues reads the JSON catalogues first and records its own faults;
 * CheckContent then adds to the same list, passing over the checks of catalogues whose file did
 * not open, and ends by running the files on disk through the engine's readers. The check
 * functions share one Checker, which resolves addresses against the root and appends the problems.
 * What the rewards give is collected before the checks, because customize and achievement data are
 * tested against it. RunValidateContent prints the list with a summary and returns 0 or 1.
 */
#include "records/content_validator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>

#include "engine/assets/assets.h"
#include "engine/assets/image.h"
#include "engine/assets/prefab.h"
#include "engine/core/json_read.h"
#include "engine/core/str.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace fs = std::filesystem;
using engine::Str;

namespace {

bool EndsWith(std::string_view s, std::string_view end) {
    // The size test must come first: with a shorter `s` the subtraction would wrap around and
    // substr would throw.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

std::string Quoted(std::string_view s) {
    return Str('"', s, '"');
}

// Runs the checks of one content root and collects their problems.
class Checker {
  public:
    // `problems` is held by reference and must outlive the Checker. It may already hold entries;
    // the checks only append.
    Checker(const std::string& root, std::vector<ContentProblem>& problems)
        : root_(root), problems_(problems) {
        std::error_code ec;
        // The root is resolved once, links included, because FileFault compares resolved paths
        // with it. The error_code form keeps an unreadable root from throwing.
        canonicalRoot_ = fs::weakly_canonical(root_, ec);
    }

    void Problem(std::string_view file, std::string field, std::string message) {
        problems_.push_back({std::string(file), std::move(field), std::move(message)});
    }

    // A required address: safe by the loader's own rule, and a regular file inside the content
    // root.
    void Address(std::string_view file, const std::string& field, const std::string& address) {
        // The tests stop at the first fault, so an address gives at most one problem. The rule on
        // the address text comes before FileFault, so the disk is asked only about addresses that
        // passed it.
        std::string message;
        if (address.empty()) {
            message = "missing address";
        } else if (std::string fault = engine::AddressFault(address); !fault.empty()) {
            message = Str("unsafe address ", Quoted(address), ": ", fault);
        } else if (fault = FileFault(address); !fault.empty()) {
            message = Str(fault, ": ", Quoted(address));
        }
        if (!message.empty()) Problem(file, field, std::move(message));
    }

    void OptionalAddress(std::string_view file, const std::string& field,
                         const std::string& address) {
        // Empty means "none" for such a field; anything else must pass the full test.
        if (!address.empty()) Address(file, field, address);
    }

    // An outfit item template: an existing ".prefab" whose name (between the first "/" and
    // the next ".") is its file name, so inventory names and addresses agree. A round's item
    // also lives in its slot's folder, where the showcase looks for it.
    void ItemAddress(std::string_view file, const std::string& field, const std::string& address,
                     std::string_view slotFolder = {}) {
        // Address returns nothing, so a grown list is the sign that it reported something.
        // Stopping then avoids a second problem about the same address.
        size_t before = problems_.size();
        Address(file, field, address);
        if (problems_.size() != before) return;
        std::string name = ItemNameFromAddress(address);
        // The file name must hold no second dot and the item no deeper folder: "Hat/cap.v2.prefab"
        // has the name "cap" but the stem "cap.v2", and "Hat/x/cap.prefab" has the name "x/cap"
        // but the stem "cap".
        if (!EndsWith(address, ".prefab") || name.empty() ||
            name != fs::path(address).stem().string()) {
            Problem(file, field,
                    Str("an item address is \"<Slot>/<itemName>.prefab\": ", Quoted(address)));
        } else if (!slotFolder.empty() && address.rfind(slotFolder, 0) != 0) {
            // Searching backwards from position 0 tests just the start of the address. The folder
            // is passed with its slash, so "Hat/" accepts "Hat/cap.prefab" but not
            // "Hats/cap.prefab".
            Problem(file, field,
                    Str("this slot's items belong in ", Quoted(slotFolder), ": ", Quoted(address)));
        }
    }

    // A file the game builds the address of from catalogue numbers; named by its address.
    void BuiltAddress(const std::string& address, std::string_view why) {
        // The text rule of Address is left out, since these addresses are put together from fixed
        // words and a number. No catalogue field holds them, so the missing file itself is named
        // and the field stays empty.
        std::string fault = FileFault(address);
        if (!fault.empty()) Problem(address, "", Str(fault, " (", why, ")"));
    }

    // Why the file behind a safe address cannot be used; empty when it can.
    std::string FileFault(const std::string& address) const {
        std::error_code ec;
        fs::path path = root_ / address;
        // is_regular_file follows links and, given an error_code, returns false instead of
        // throwing. A folder, a dangling link and a path that cannot be examined are therefore all
        // "file not found".
        if (!fs::is_regular_file(path, ec)) return "file not found";
        // A link inside the content folder must not lead out of it.
        fs::path real = fs::weakly_canonical(path, ec);
        // With the root at /c, a file resolved to /c/Hat/a.prefab gives "Hat/a.prefab", while one
        // at /d/a.prefab gives "../d/a.prefab", whose first part shows that it lies outside.
        fs::path rel = real.lexically_relative(canonicalRoot_);
        // The empty test must stand before the look at the first part, because an empty path has
        // none to read. Paths with no common base, such as two drives, give an empty result.
        if (ec || rel.empty() || *rel.begin() == "..") return "resolves outside the content root";
        return {};
    }

    const fs::path& Root() const { return root_; }

  private:
    fs::path root_;
    // Used for comparing only; files are opened through root_ as it was given.
    fs::path canonicalRoot_;
    std::vector<ContentProblem>& problems_;
};

// What the rewards grant, for the checks that need to know an item or effect is obtainable.
struct Grants {
    std::set<std::string> itemNames;              // card 3 items and item rewards
    std::set<std::pair<int, int>> rewardEffects;  // (type, id) given by rewards
};

void CheckTopics(Checker& c, const TopicData& data) {
    const std::string_view file = kTopicsFile;
    const int topicCount = int(data.topics.size());
    if (topicCount == 0) c.Problem(file, "topics", "no topics");
    // Ids run from 0 to kTopicIdSlots - 1 and each topic needs its own, so a longer list cannot
    // fit.
    if (topicCount > kTopicIdSlots) {
        c.Problem(file, "topics",
                  Str(topicCount, " topics; topic ids only go to ", kTopicIdSlots - 1));
    }
    // Filled on the way through the topics: ids already seen, and the slots that some round uses.
    // The signboard test at the end needs the second set complete.
    std::set<int> ids;
    std::set<int> slotsUsed;
    for (int i = 0; i < topicCount; ++i) {
        const Topic& topic = data.topics[size_t(i)];
        const std::string at = Str("topics[", i, "]");
        if (topic.topicName.empty()) c.Problem(file, at + ".topicName", "empty topic name");
        // The tests go from range to repeat to position, and a topic gets at most one of the three
        // problems. The insert sits inside the condition, so an id out of range is never recorded.
        // With ids 0, 0 the second topic is reported as a repeat, not as misplaced.
        if (topic.topicID < 0 || topic.topicID >= kTopicIdSlots) {
            c.Problem(file, at + ".topicID",
                      Str("topicID ", topic.topicID, " is outside 0..", kTopicIdSlots - 1));
        } else if (!ids.insert(topic.topicID).second) {
            c.Problem(file, at + ".topicID", Str("topicID ", topic.topicID, " is used twice"));
        } else if (topic.topicID != i) {
            // Achievement cards are built by topic position while level results count plays
            // by topicID: the two must agree or a card shows another topic's progress.
            c.Problem(file, at + ".topicID",
                      Str("topicID ", topic.topicID, " differs from the topic's position ", i));
        }
        c.Address(file, at + ".topicImage", topic.topicImage);
        c.Address(file, at + ".topicIcon", topic.topicIcon);
        // Exactly one item set per round: more is a problem as well as fewer.
        if (topic.topicItem.size() != size_t(kChoosingRounds)) {
            c.Problem(file, at + ".topicItem",
                      Str("a topic needs ", kChoosingRounds, " topic items (one per round), has ",
                          topic.topicItem.size()));
        }
        // Goes by the list's real length, so the entries of a list that is too short or too long
        // are still checked.
        for (size_t k = 0; k < topic.topicItem.size(); ++k) {
            const TopicItem& item = topic.topicItem[k];
            const std::string itemAt = Str(at, ".topicItem[", k, "]");
            slotsUsed.insert(int(item.whatIsItem));
            if (item.itemPath.size() != size_t(kItemCards)) {
                c.Problem(file, itemAt + ".itemPath",
                          Str("a round needs ", kItemCards, " item addresses (cards 0 to 3), has ",
                              item.itemPath.size()));
            }
            // The slash belongs to the folder: ItemAddress compares it as a plain prefix.
            const std::string folder = Str(WhatIsItemName(item.whatIsItem), "/");
            for (size_t p = 0; p < item.itemPath.size(); ++p) {
                c.ItemAddress(file, Str(itemAt, ".itemPath[", p, "]"), item.itemPath[p], folder);
            }
        }
    }
    // A longer list passes: FixedTopicForPlay does not look past kFixedTopicPlays.
    if (data.fixedTopics.size() < size_t(kFixedTopicPlays)) {
        c.Problem(file, "fixedTopics",
                  Str("plays 1 to ", kFixedTopicPlays, " need ", kFixedTopicPlays,
                      " fixed topics, has ", data.fixedTopics.size()));
    }
    // Tests the numbers with the function the index rules use, so the check and the lookup cannot
    // disagree. With 12 topics, 1 to 12 pass and 0 is reported.
    auto checkNumbers = [&](const std::vector<int>& numbers, const char* name) {
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (TopicIndexFromNumber(data, numbers[i]) < 0) {
                c.Problem(file, Str(name, "[", i, "]"),
                          Str("topic number ", numbers[i], " is outside 1..", topicCount,
                              " (topic numbers are 1-based)"));
            }
        }
    };
    checkNumbers(data.fixedTopics, "fixedTopics");
    checkNumbers(data.unlockTopic, "unlockTopic");
    for (int slot = 0; slot < kWhatIsItemCount; ++slot) {
        const std::string& lable = LableFor(data, WhatIsItem(slot));
        // The loader has folded the list by slot and the place in the file is gone, so the path
        // names the slot instead, as in "lables[Hat].prefab".
        const std::string at = Str("lables[", WhatIsItemName(WhatIsItem(slot)), "]");
        if (!lable.empty()) {
            c.Address(file, at + ".prefab", lable);
        } else if (slotsUsed.count(slot)) {
            // A slot without a signboard is a fault only when a round uses that slot; otherwise
            // the empty entry is fine.
            c.Problem(file, at, "no signboard for a slot that topics offer");
        }
    }
}

void CheckMaps(Checker& c, const TopicData& data) {
    const std::string_view file = kMapsFile;
    if (data.topicInMap.empty()) c.Problem(file, "topicInMap", "no map entries");
    for (size_t k = 0; k < data.topicInMap.size(); ++k) {
        const MapData& map = data.topicInMap[k];
        const std::string at = Str("topicInMap[", k, "]");
        c.Address(file, at + ".mapImg", map.mapImg);
        c.Address(file, at + ".mapImgPopup", map.mapImgPopup);
        if (map.name.empty()) c.Problem(file, at + ".name", "empty map name");
        // Required of the first map alone; a later map may bring no topics.
        if (k == 0 && map.topicInMap.empty()) {
            c.Problem(file, at + ".topicInMap",
                      "the first map must bring at least one topic: later plays draw from it");
        }
        for (size_t i = 0; i < map.topicInMap.size(); ++i) {
            // These are 0-based indexes, tested with FindTopic, while fixedTopics and unlockTopic
            // hold 1-based numbers. With 12 topics, 0 passes here and 12 does not.
            int index = map.topicInMap[i];
            if (!FindTopic(data, index)) {
                c.Problem(file, Str(at, ".topicInMap[", i, "]"),
                          Str("topic index ", index, " is outside 0..", int(data.topics.size()) - 1,
                              " (topic indexes are 0-based)"));
            }
        }
        // List positions start at 0 and map numbers at 1, so entry 0 needs "Map/Map_1.prefab".
        const std::string runway = MapAddress(int(k) + 1);
        // FileFault is called directly, not through BuiltAddress, so that the problem points at
        // the map entry that needs the runway.
        std::string fault = c.FileFault(runway);
        if (!fault.empty()) {
            c.Problem(file, at, Str("runway of map ", k + 1, ": ", fault, ": ", Quoted(runway)));
        }
    }
}

void CheckReactions(Checker& c, const TopicData& data) {
    const std::string_view file = kReactionsFile;
    // Further tiers are allowed. The loop below checks their reactions too, but asks no minimum
    // number of them.
    if (data.itemReactionTMPs.size() < size_t(kReactionTiers)) {
        c.Problem(
            file, "itemReactionTMPs",
            Str(kReactionTiers, " reaction tiers needed, has ", data.itemReactionTMPs.size()));
    }
    for (size_t t = 0; t < data.itemReactionTMPs.size(); ++t) {
        const ItemReactionTMP& tier = data.itemReactionTMPs[t];
        const std::string at = Str("itemReactionTMPs[", t, "]");
        // The test of `t` must come first: it keeps the index into kMinReactionsPerTier below
        // kReactionTiers when the list is longer than that.
        if (t < size_t(kReactionTiers) && tier.reaction.size() < size_t(kMinReactionsPerTier[t])) {
            c.Problem(file, at + ".reaction",
                      Str("tier ", t, " needs at least ", kMinReactionsPerTier[t],
                          " reactions, has ", tier.reaction.size()));
        }
        for (size_t i = 0; i < tier.reaction.size(); ++i) {
            const ReactionData& reaction = tier.reaction[i];
            const std::string reactionAt = Str(at, ".reaction[", i, "]");
            // Both ends belong to the range, so the last reaction clip itself passes.
            if (reaction.clipName < kReactionClipFirst || reaction.clipName > kReactionClipLast) {
                c.Problem(file, reactionAt + ".clipName",
                          Str("clip ", reaction.clipName, " is not a reaction word (",
                              kReactionClipFirst, "..", kReactionClipLast, ")"));
            }
            c.Address(file, reactionAt + ".tmpSprite", reaction.tmpSprite);
        }
    }
}

void CheckModels(Checker& c, const AllModelData& data) {
    const std::string_view file = kModelsFile;
    if (data.modelData.size() < size_t(kMinModels)) {
        c.Problem(file, "modelData",
                  Str("at least ", kMinModels, " models needed (bots draw distinct names), has ",
                      data.modelData.size()));
    }
    std::set<std::string> names;
    for (size_t i = 0; i < data.modelData.size(); ++i) {
        const ModelData& model = data.modelData[i];
        const std::string at = Str("modelData[", i, "]");
        // A model beyond the profile's slots gets just this problem. For the others the id must
        // equal the list position, because FindModel looks models up by position.
        if (i >= size_t(kModelSlots)) {
            c.Problem(file, at, Str("the profile holds only ", kModelSlots, " models"));
        } else if (model.modelID != int(i)) {
            c.Problem(file, at + ".modelID",
                      Str("modelID ", model.modelID, " differs from the model's position ", i));
        }
        if (model.modelName.empty()) {
            c.Problem(file, at + ".modelName", "empty model name");
        } else if (!names.insert(model.modelName).second) {
            // The first model with a name is accepted and each later one with the same name is
            // reported. Empty names never enter the set, so two of them are not called repeats.
            c.Problem(file, at + ".modelName",
                      Str("model name ", Quoted(model.modelName), " is used twice"));
        }
        c.Address(file, at + ".modelUiImg", model.modelUiImg);
        c.Address(file, at + ".skinMat", model.skinMat);
        c.Address(file, at + ".emotionMat", model.emotionMat);
        c.Address(file, at + ".shirtMat", model.shirtMat);
        c.Address(file, at + ".skirtMat", model.skirtMat);
        // Hair and shoes are item templates the model loader appends ".prefab" to.
        auto checkTemplate = [&](const char* field, const std::string& path) {
            const std::string fieldAt = Str(at, ".", field);
            // The ending is added by the loader, so a path that already has it would be looked for
            // as "x.prefab.prefab".
            if (EndsWith(path, ".prefab")) {
                c.Problem(file, fieldAt, Str("write it without \".prefab\": ", Quoted(path)));
            } else {
                // An empty path is passed on as it is, so that Address says "missing address" and
                // not that ".prefab" was not found.
                c.Address(file, fieldAt, path.empty() ? path : path + ".prefab");
            }
        };
        checkTemplate("hairPath", model.hairPath);
        checkTemplate("shoePath", model.shoePath);
    }
}

// Shared by the customize list and the rewards; `at` is the path of the effect record, to which
// the field name is added.
void CheckEffect(Checker& c, std::string_view file, const std::string& at, const EffectItem& e) {
    if (e.effectID < 0 || e.effectID >= kEffectSlots) {
        c.Problem(file, at + ".effectID",
                  Str("effect id ", e.effectID, " is outside 0..", kEffectSlots - 1));
        // No file is looked for under an id that is out of range, so the one mistake gives one
        // problem.
        return;
    }
    // The template's address is not written in the catalogue but follows from type and id: Blink
    // with id 2 needs "BlinkEffect/ef_2.prefab".
    const std::string address = EffectAddress(e.effectType, e.effectID);
    std::string fault = c.FileFault(address);
    if (!fault.empty()) {
        c.Problem(file, at + ".effectID", Str("effect template: ", fault, ": ", Quoted(address)));
    }
}

void CheckCustomize(Checker& c, const CustomizeData& data, const Grants& grants) {
    const std::string_view file = kCustomizeFile;
    std::set<std::pair<int, int>> seen;
    for (size_t i = 0; i < data.effectItems.size(); ++i) {
        const EffectItem& effect = data.effectItems[i];
        const std::string at = Str("effectItems[", i, "]");
        CheckEffect(c, file, at, effect);
        // An id need be unique only within its type, so body effect 1 and foot effect 1 may both
        // be listed. Grants::rewardEffects uses the same pair as its key.
        const std::pair<int, int> key{int(effect.effectType), effect.effectID};
        if (!seen.insert(key).second) {
            c.Problem(file, at + ".effectID",
                      Str("effect id ", effect.effectID, " is listed twice for its type"));
        }
        c.Address(file, at + ".effectImg", effect.effectImg);
        // Such an effect has no unlock button; only a reward can give it.
        if (!effect.claimFrom.empty() && !grants.rewardEffects.count(key)) {
            c.Problem(
                file, at + ".claimFrom",
                Str("says it comes from ", Quoted(effect.claimFrom), " but no reward grants it"));
        }
    }
    // Tested for every type whether the catalogue lists these effects or not, since bots do not
    // depend on the list. The ids run from 0 to kBotEffectIds - 1.
    for (int type = 0; type < kEffectTypeCount; ++type) {
        for (int id = 0; id < kBotEffectIds; ++id) {
            c.BuiltAddress(EffectAddress(EffectType(type), id), "bots wear effect ids 0 to 3");
        }
    }
    // Win and walk animations follow the same rules but are different types with different member
    // names. The caller therefore passes functions that fetch the id, name and picture, and the
    // field names to print.
    auto checkAnims = [&](const auto& items, const char* list, const char* idField,
                          const char* nameField, const char* imgField, auto id, auto name,
                          auto img) {
        if (items.empty()) c.Problem(file, list, "animation 0 is owned from the start; list it");
        // Reported once for the whole list; the entries past the limit are still checked like the
        // rest.
        if (items.size() > size_t(kAnimSlots)) {
            c.Problem(file, list, Str("the profile holds only ", kAnimSlots, " animations"));
        }
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string at = Str(list, "[", i, "]");
            if (id(items[i]) != int(i)) {
                c.Problem(file, Str(at, ".", idField),
                          Str("id ", id(items[i]), " differs from the item's position ", i));
            }
            if (name(items[i]).empty()) c.Problem(file, Str(at, ".", nameField), "empty name");
            c.Address(file, Str(at, ".", imgField), img(items[i]));
        }
    };
    // The functions for name and picture state a reference as their return type. Without it a
    // lambda would return a copy of the string on each call.
    checkAnims(
        data.winItems, "winItems", "winItemID", "winItemName", "winItemImg",
        [](const WinAnimItem& a) { return a.winItemID; },
        [](const WinAnimItem& a) -> const std::string& { return a.winItemName; },
        [](const WinAnimItem& a) -> const std::string& { return a.winItemImg; });
    checkAnims(
        data.walkItems, "walkItems", "walkItemID", "walkItemName", "walkItemImg",
        [](const WalkAnimItem& a) { return a.walkItemID; },
        [](const WalkAnimItem& a) -> const std::string& { return a.walkItemName; },
        [](const WalkAnimItem& a) -> const std::string& { return a.walkItemImg; });
}

void CheckReward(Checker& c, std::string_view file, const std::string& at, const ItemReward& r) {
    // Each case tests just the members its kind of reward uses. Values left in the others are not
    // looked at.
    switch (r.whatIsReward) {
        case WhatIsReward::Ruby:
            if (r.ruby <= 0) c.Problem(file, at + ".ruby", "a ruby reward needs a positive amount");
            // The icon is optional for rubies but required for items and effects.
            c.OptionalAddress(file, at + ".itemIcon", r.itemIcon);
            break;
        case WhatIsReward::Item:
            // No slot folder is passed, so a reward item may come from any folder, provided that
            // its name and file agree.
            c.ItemAddress(file, at + ".items", r.items);
            c.Address(file, at + ".itemIcon", r.itemIcon);
            break;
        case WhatIsReward::Effect:
            CheckEffect(c, file, at + ".effects", r.effects);
            c.Address(file, at + ".itemIcon", r.itemIcon);
            break;
        case WhatIsReward::Model:
            // Only the range is tested here; whether Models.json describes that model is not
            // asked.
            if (r.modelData.modelID < 0 || r.modelData.modelID >= kModelSlots) {
                c.Problem(file, at + ".modelData.modelID", "model id outside the profile's models");
            }
            break;
        case WhatIsReward::Anim:
            // An animation reward carries a win and a walk animation, and both ids must lie in
            // range. Each is reported on its own.
            if (r.winAnim.winItemID < 0 || r.winAnim.winItemID >= kAnimSlots) {
                c.Problem(file, at + ".winAnim.winItemID", "animation id outside the profile's 50");
            }
            if (r.walkAnim.walkItemID < 0 || r.walkAnim.walkItemID >= kAnimSlots) {
                c.Problem(file, at + ".walkAnim.walkItemID",
                          "animation id outside the profile's 50");
            }
            break;
    }
}

void CheckRewards(Checker& c, std::string_view file, const std::string& at,
                  const std::vector<ItemReward>& rewards) {
    // `at` is the path of the list itself, so an empty one is reported there, and the entries add
    // their index to it.
    if (rewards.empty()) c.Problem(file, at, "no rewards");
    for (size_t i = 0; i < rewards.size(); ++i) {
        CheckReward(c, file, Str(at, "[", i, "]"), rewards[i]);
    }
}

// Adds one reward list to what was collected before. Ruby, Model and Anim rewards are left out,
// because no check asks whether those can be obtained.
void CollectGrants(const std::vector<ItemReward>& rewards, Grants& grants) {
    for (const ItemReward& r : rewards) {
        if (r.whatIsReward == WhatIsReward::Item) {
            // Stored under the same name the achievements use, so "Hat/cap.prefab" is kept as
            // "cap".
            grants.itemNames.insert(ItemNameFromAddress(r.items));
        } else if (r.whatIsReward == WhatIsReward::Effect) {
            grants.rewardEffects.insert({int(r.effects.effectType), r.effects.effectID});
        }
    }
}

Grants CollectGrants(const Catalogues& cat) {
    Grants grants;
    // Card 3 is the item a rewarded ad adds to the inventory.
    for (const Topic& topic : cat.topicData.topics) {
        for (const TopicItem& item : topic.topicItem) {
            // Index 3 exists only in a list of at least four. A shorter round has its own problem
            // in CheckTopics and simply adds nothing here.
            if (item.itemPath.size() > 3) {
                grants.itemNames.insert(ItemNameFromAddress(item.itemPath[3]));
            }
        }
    }
    for (const DayReward& day : cat.dailyRewardData.dayRewards) {
        CollectGrants(day.itemRewardInDays, grants);
    }
    for (const OnceOnlineReward& gift : cat.onlineRewardData.onceOnlineReward) {
        CollectGrants(gift.itemInOnlineReward, grants);
    }
    // An achievement's own gifts count as sources too, for the achievement's item names as much as
    // for any other.
    for (const Achievement& a : cat.achievementData.achievements) {
        CollectGrants(a.giftPlayTime.itemRewardInDays, grants);
        CollectGrants(a.giftCollectItem.itemRewardInDays, grants);
    }
    return grants;
}

void CheckDaily(Checker& c, const DailyRewardData& data) {
    const std::string_view file = kDailyRewardFile;
    // Both limits belong to the allowed range.
    if (data.dayRewards.size() < size_t(kMinDailyDays) ||
        data.dayRewards.size() > size_t(kDailyDaySlots)) {
        c.Problem(file, "dayRewards",
                  Str("the calendar needs ", kMinDailyDays, " to ", kDailyDaySlots, " days, has ",
                      data.dayRewards.size()));
    }
    for (size_t d = 0; d < data.dayRewards.size(); ++d) {
        const std::string at = Str("dayRewards[", d, "]");
        // The loop runs even when the number of days is wrong, so the faults of single days are
        // listed in the same run.
        c.Address(file, at + ".iconImg", data.dayRewards[d].iconImg);
        CheckRewards(c, file, at + ".itemRewardInDays", data.dayRewards[d].itemRewardInDays);
    }
}

void CheckOnline(Checker& c, const OnlineRewardData& data) {
    const std::string_view file = kOnlineRewardFile;
    if (data.onceOnlineReward.empty()) c.Problem(file, "onceOnlineReward", "no gifts");
    for (size_t g = 0; g < data.onceOnlineReward.size(); ++g) {
        const OnceOnlineReward& gift = data.onceOnlineReward[g];
        const std::string at = Str("onceOnlineReward[", g, "]");
        const RewardTime& t = gift.rewardTime;
        // One bad part is enough: the break keeps a gift with several bad parts to a single
        // problem. Zero is allowed in all three, so a gift with no wait passes.
        for (float part : {t.hours, t.minutes, t.seconds}) {
            // The comparison alone would let infinity and NaN through, because both answer no to
            // "less than 0".
            if (!std::isfinite(part) || part < 0) {
                c.Problem(file, at + ".rewardTime", "wait parts must be 0 or more");
                break;
            }
        }
        CheckRewards(c, file, at + ".itemInOnlineReward", gift.itemInOnlineReward);
    }
}

// Works from both sides: every topic needs an achievement at the position of its topicID, and
// every achievement needs a topic with its position as id. It reads two catalogues, so
// CheckContent calls it only when both files opened.
void CheckAchievements(Checker& c, const Catalogues& cat, const Grants& grants) {
    const std::string_view file = kAchievementsFile;
    const AchievementData& data = cat.achievementData;
    if (data.achievements.size() > size_t(kTopicIdSlots)) {
        c.Problem(file, "achievements", Str("the profile holds only ", kTopicIdSlots));
    }
    for (const Topic& topic : cat.topicData.topics) {
        // A negative topicID is passed over, since CheckTopics has already reported it.
        if (topic.topicID >= 0 && !FindAchievement(data, topic.topicID)) {
            c.Problem(file, "achievements",
                      Str("topic ", Quoted(topic.topicName), " (topicID ", topic.topicID,
                          ") has no achievement"));
        }
    }
    for (size_t t = 0; t < data.achievements.size(); ++t) {
        const Achievement& a = data.achievements[t];
        const std::string at = Str("achievements[", t, "]");
        const Topic* topic = nullptr;
        // The topics are searched by id, not indexed, because an id may differ from the topic's
        // position in faulty data. When two topics share the id, the later one is compared.
        for (const Topic& candidate : cat.topicData.topics) {
            if (candidate.topicID == int(t)) topic = &candidate;
        }
        if (!topic) {
            c.Problem(file, at, Str("no topic has topicID ", t));
        } else if (a.topicName != topic->topicName) {
            // The name is written in both files, and this keeps the two copies equal, letter for
            // letter.
            c.Problem(file, at + ".topicName",
                      Str(Quoted(a.topicName), " differs from the topic's name ",
                          Quoted(topic->topicName)));
        }
        c.Address(file, at + ".modelImg", a.modelImg);
        // Pictures and names are separate lists, and each must have exactly kAchievementItems
        // entries. Their entries are checked below whatever the length.
        if (a.collectItem.size() != size_t(kAchievementItems)) {
            c.Problem(file, at + ".collectItem",
                      Str(kAchievementItems, " pictures needed, has ", a.collectItem.size()));
        }
        for (size_t i = 0; i < a.collectItem.size(); ++i) {
            c.Address(file, Str(at, ".collectItem[", i, "]"), a.collectItem[i]);
        }
        if (a.collectItemName.size() != size_t(kAchievementItems)) {
            c.Problem(file, at + ".collectItemName",
                      Str(kAchievementItems, " item names needed, has ", a.collectItemName.size()));
        }
        for (size_t i = 0; i < a.collectItemName.size(); ++i) {
            // The comparison is exact, so the name must be spelled as in the item's address
            // without folder and ending: "beach_straw_hat" for "Hat/beach_straw_hat.prefab".
            if (!grants.itemNames.count(a.collectItemName[i])) {
                c.Problem(file, Str(at, ".collectItemName[", i, "]"),
                          Str("item ", Quoted(a.collectItemName[i]),
                              " can never be owned: no card 3 offers it and no reward grants it"));
            }
        }
        CheckRewards(c, file, at + ".giftPlayTime.itemRewardInDays",
                     a.giftPlayTime.itemRewardInDays);
        CheckRewards(c, file, at + ".giftCollectItem.itemRewardInDays",
                     a.giftCollectItem.itemRewardInDays);
    }
}

void CheckQueenEvent(Checker& c, const QueenEventData& data) {
    const std::string_view file = kQueenEventFile;
    c.Address(file, "startPointPath", data.startPointPath);
    c.Address(file, "middelPointPath", data.middelPointPath);
    c.Address(file, "lastPointPath", data.lastPointPath);
    // A minimum only: more ranks pass, and each one listed is checked below.
    if (data.rank.size() < size_t(kMinRanks)) {
        c.Problem(file, "rank",
                  Str("at least ", kMinRanks, " ranks needed (one name tag per milestone), has ",
                      data.rank.size()));
    }
    for (size_t i = 0; i < data.rank.size(); ++i) {
        const Rank& rank = data.rank[i];
        const std::string at = Str("rank[", i, "]");
        if (rank.rank < 0) c.Problem(file, at + ".rank", "negative rank");
        if (rank.star < 0) c.Problem(file, at + ".star", "negative star count");
        c.Address(file, at + ".nameTagPath", rank.nameTagPath);
    }
    // Pieces are numbered from 1 and the last one is included, so the first file is
    // "Road/Road_01.prefab". The sky pieces below follow the same numbering.
    for (int piece = 1; piece <= kRoadPieces; ++piece) {
        c.BuiltAddress(RoadAddress(piece), "the queen-event road");
    }
    for (int piece = 1; piece <= kSkyPieces; ++piece) {
        c.BuiltAddress(SkyAddress(piece), "the queen-event sky");
    }
}

// `mapCount` comes from Maps.json, so the call is made only when that file opened as well;
// otherwise every music clip would count as one too many.
void CheckAudio(Checker& c, const AudioClipData& data, size_t mapCount) {
    const std::string_view file = kAudioClipsFile;
    // Clip numbers seen so far. A number out of range is not added, since the test for it comes
    // first.
    std::set<int> named;
    for (size_t i = 0; i < data.clipList.size(); ++i) {
        const AudioClipEntry& entry = data.clipList[i];
        const std::string at = Str("clipList[", i, "]");
        if (entry.clipName < 0 || entry.clipName >= kClipNameCount) {
            c.Problem(file, at + ".clipName",
                      Str(entry.clipName, " is not a ClipName (0..", kClipNameCount - 1, ")"));
        } else if (!named.insert(entry.clipName).second) {
            c.Problem(file, at + ".clipName", Str("clip ", entry.clipName, " is listed twice"));
        }
        c.Address(file, at + ".clipReference", entry.clipReference);
    }
    std::string missing;
    // The missing numbers are joined into one problem, so an empty list does not give one line per
    // clip. If 4 and 7 are absent, the text ends in "4, 7".
    for (int clip = 0; clip < kClipNameCount; ++clip) {
        if (!named.count(clip)) missing += Str(missing.empty() ? "" : ", ", clip);
    }
    if (!missing.empty()) c.Problem(file, "clipList", "no clip for ClipName " + missing);
    // The numbers must be equal: a clip without a map is reported just as a map without a clip.
    if (data.bgAudioClips.size() != mapCount) {
        c.Problem(file, "bgAudioClips",
                  Str("one music clip per map: ", mapCount, " maps, ", data.bgAudioClips.size(),
                      " clips"));
    }
    for (size_t i = 0; i < data.bgAudioClips.size(); ++i) {
        c.Address(file, Str("bgAudioClips[", i, "]"), data.bgAudioClips[i]);
    }
}

// [SECTION] Every shipped file of the kinds the engine reads

// Which reader a shipped file goes through, by where it lies and how it is named.
enum class Kind { None, Prefab, Material, Layout, Picture, Settings, Mesh };

// `file` must be relative to the content root, because the folder is compared as a whole:
// "Layouts/a.json" is a layout, while "Layouts/old/a.json" is not. Catalogue JSON comes out as
// None; LoadCatalogues has read those files already.
Kind KindOf(const fs::path& file) {
    const fs::path ext = file.extension();
    const fs::path folder = file.parent_path();
    if (ext == ".prefab") return Kind::Prefab;
    if (ext == ".mat") return Kind::Material;
    if (ext == ".png") return Kind::Picture;
    if (ext == ".gltf" || ext == ".glb") return Kind::Mesh;
    if (ext == ".json" && folder == "Layouts") return Kind::Layout;
    if (ext == ".json" && folder == "Resources") return Kind::Settings;
    return Kind::None;
}

// What the engine's reader of `kind` says against the file, read as it reads it; empty when the
// file loads. Readers that build things run where they build nothing that stays.
std::string ReaderFault(const fs::path& root, const std::string& file, Kind kind) {
    // Each kind gets the engine's own size limit for it, so a file is held to the limit the engine
    // names for its kind.
    const size_t bound = kind == Kind::Picture ? engine::kMaxImageFileBytes
                         : kind == Kind::Mesh  ? engine::kMaxMeshFileBytes
                                               : engine::kMaxContentJsonBytes;
    std::string why;
    const std::string path = (root / file).string();
    std::optional<std::string> bytes = engine::ReadFile(path, bound, &why);
    if (!bytes) return Str("cannot be read: ", why);
    // Pictures, meshes and layouts take the raw bytes and return here, before the JSON parse that
    // the remaining kinds share. A decoded image without pixels is the sign of failure.
    if (kind == Kind::Picture) return engine::DecodeImage(*bytes, &why).pixels.empty() ? why : "";
    // Read as the asset layer reads a Mesh: the file's first mesh, buffers beside it.
    if (kind == Kind::Mesh) return engine::Mesh::FromGltf(*bytes, path, why) ? "" : why;
    if (kind == Kind::Layout) return engine::CheckLayout(file, *bytes);
    nlohmann::json doc = engine::ParseJsonExplained(*bytes, &why);
    if (doc.is_discarded()) return Str("not valid JSON: ", why);
    // Prefabs and materials are given the file name without folder and ending: "Hat/cap.prefab"
    // becomes "cap".
    const std::string name = fs::path(file).stem().string();
    switch (kind) {
        case Kind::Prefab:
            // Only success or failure matters: the object that was read is dropped at the end of
            // the expression.
            return engine::Prefab::FromJson(name, doc, why) ? "" : why;
        case Kind::Material:
            return engine::MaterialFromJson(name, doc, why) ? "" : why;
        case Kind::Settings:
            return doc.is_object() ? "" : "a settings asset is a JSON object";
        // Pictures, meshes and layouts have returned above, and the caller drops files of kind
        // None, so no file that is passed in ends here.
        default:
            return "";
    }
}

// The pictures a layout's nodes name (an empty one is a plain colour), each an address like any
// other: the loader refuses an unsafe one when the layout is shown, so the check must too.
void CheckLayoutPictures(Checker& c, const std::string& file, const nlohmann::json& node,
                         const std::string& path) {
    // A node that is no object ends its branch without a problem; the form of the layout is judged
    // by ReaderFault, which runs first.
    if (!node.is_object()) return;
    auto components = node.find("components");
    if (components != node.end() && components->is_array()) {
        for (size_t i = 0; i < components->size(); ++i) {
            const nlohmann::json& component = (*components)[i];
            // The type of the component is not asked: any component with a text under "sprite" is
            // tested. For one that is no object the iterator is a mere filler, and the next line
            // tests for that before using it.
            auto sprite = component.is_object() ? component.find("sprite") : component.end();
            if (component.is_object() && sprite != component.end() && sprite->is_string())
                c.OptionalAddress(file, Str(path, "components[", i, "].sprite"),
                                  sprite->get<std::string>());
        }
    }
    auto children = node.find("children");
    if (children == node.end() || !children->is_array()) return;
    for (size_t i = 0; i < children->size(); ++i) {
        const nlohmann::json& child = (*children)[i];
        // A child without a usable name is shown by its index, so the path still leads to it, as
        // in "Panel/2/components[0].sprite".
        const std::string name =
            child.is_object() && child.contains("name") && child["name"].is_string()
                ? child["name"].get<std::string>()
                : Str(i);
        // The path grows by one name and a slash at each level. It starts empty, so the root
        // node's own components have no prefix.
        CheckLayoutPictures(c, file, child, Str(path, name, "/"));
    }
}

// A looping particle system with bursts flashes once a burst, every cycle. Light that flashes more
// than three times a second can set off seizures, so no effect may, whatever it is worn with.
constexpr double kMaxFlashesPerSecond = 3;

void CheckFlashes(Checker& c, const std::string& file, const nlohmann::json& node,
                  const std::string& path) {
    if (!node.is_object()) return;
    auto components = node.find("components");
    if (components != node.end() && components->is_array()) {
        for (size_t i = 0; i < components->size(); ++i) {
            const nlohmann::json& system = (*components)[i];
            // Components other than particle systems cannot flash in this sense and are passed
            // over.
            if (!system.is_object() || system.value("type", "") != "ParticleSystem") continue;
            auto bursts = system.find("bursts");
            // A system that does not say whether it loops is taken as looping, so leaving the
            // member out does not escape the limit. A system that plays once is not measured.
            if (!system.value("looping", true) || bursts == system.end() || !bursts->is_array())
                continue;
            // Bursts at the same moment are one flash; the cycle is at least 0.05 s, as played.
            std::set<double> times;
            // A burst without a time counts as one at 0, together with any other burst at 0.
            for (const nlohmann::json& burst : *bursts)
                if (burst.is_object()) times.insert(burst.value("time", 0.0));
            // A system without a duration is taken as 5 seconds long. The lower limit of 0.05 also
            // keeps the division below from dividing by zero.
            double cycle = std::max(0.05, system.value("duration", 5.0));
            // Bursts at 0, 0 and 0.2 are two flashes: in a cycle of 0.5 s that makes 4 a second
            // and is reported, in a cycle of 1 s it makes 2 and passes.
            double perSecond = double(times.size()) / cycle;
            // Exactly three flashes a second are still allowed.
            if (perSecond > kMaxFlashesPerSecond)
                c.Problem(file, Str(path, "components[", i, "].bursts"),
                          Str("flashes ", perSecond, " times a second (", times.size(),
                              " bursts every ", cycle, " s); at most ", kMaxFlashesPerSecond));
        }
    }
    auto children = node.find("children");
    if (children == node.end() || !children->is_array()) return;
    for (size_t i = 0; i < children->size(); ++i) {
        const nlohmann::json& child = (*children)[i];
        const std::string name =
            child.is_object() && child.contains("name") && child["name"].is_string()
                ? child["name"].get<std::string>()
                : Str(i);
        CheckFlashes(c, file, child, Str(path, name, "/"));
    }
}

// Every prefab, material, layout, picture, glTF mesh and settings asset under the root, named or
// not: a broken file nobody refers to yet is found before someone does.
void CheckShippedFiles(Checker& c) {
    // The names are gathered first and checked afterwards, so that they can be sorted.
    std::vector<std::string> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(c.Root(), fs::directory_options::skip_permission_denied,
                                        ec);
    // An error ends the listing but not the check: the files found up to then are still read, and
    // the error is reported once below.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_directory(typeEc)) continue;
        // Names are kept relative to the root with forward slashes, on Windows too, which matches
        // how addresses are written in the catalogues and what KindOf expects.
        std::string file = it->path().lexically_relative(c.Root()).generic_string();
        if (KindOf(file) != Kind::None) files.push_back(std::move(file));
    }
    if (ec) c.Problem(".", "", Str("the content folder cannot be listed: ", ec.message()));
    // The order in which a folder is listed is not defined, so sorting keeps the report the same
    // from run to run and between machines.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        std::error_code linkEc;
        // A link must not lead out of the content folder, whatever it points at.
        std::string fault = fs::is_symlink(c.Root() / file, linkEc) ? c.FileFault(file) : "";
        // The file is opened only when the link test found nothing, so a link that leads outside
        // is never read.
        if (fault.empty()) fault = ReaderFault(c.Root(), file, KindOf(file));
        if (!fault.empty()) {
            c.Problem(file, "", std::move(fault));
        } else if (KindOf(file) == Kind::Layout) {
            // Read a second time because ReaderFault returns just the fault. This point is reached
            // only when the file loaded, so the text normally parses; if the second read fails,
            // the picture check is skipped.
            std::optional<std::string> text =
                engine::ReadFile((c.Root() / file).string(), engine::kMaxContentJsonBytes);
            if (text) CheckLayoutPictures(c, file, engine::ParseJson(*text), "");
        } else if (KindOf(file) == Kind::Prefab) {
            std::optional<std::string> text =
                engine::ReadFile((c.Root() / file).string(), engine::kMaxContentJsonBytes);
            // Flashes are looked for in every prefab, not only in those the effect catalogue
            // names.
            if (text) CheckFlashes(c, file, engine::ParseJson(*text), "");
        }
    }
}

// The built-in settings must be there and give the number of maps (one like requirement per
// map); the map catalogue must describe exactly those maps: without them no level can start.
void CheckMapCountAgainstSettings(Checker& c, size_t mapCount) {
    const char* file = "Resources/GameSettings.json";
    std::error_code ec;
    // A missing file must be reported here: CheckShippedFiles checks the files it finds and cannot
    // notice one that is absent.
    if (!fs::exists(c.Root() / file, ec)) {
        c.Problem(file, "", "missing: the game's built-in settings (the maps' like requirements)");
        return;
    }
    // A settings file that cannot be read is reported by CheckShippedFiles.
    std::optional<std::string> text =
        engine::ReadFile((c.Root() / file).string(), engine::kMaxContentJsonBytes);
    if (!text) return;
    nlohmann::json settings = engine::ParseJson(*text);
    // Settings that are no JSON object are left to CheckShippedFiles as well, which gives its own
    // message for them.
    if (!settings.is_object()) return;
    auto it = settings.find("open_map_require");
    if (it == settings.end() || !it->is_array() || it->empty()) {
        c.Problem(file, "open_map_require", "no like requirement of any map: no level can start");
        // Comparing the counts would only repeat this problem, so the check ends here.
        return;
    }
    // Both directions count: five requirements with four maps are as wrong as four with five.
    if (it->size() != mapCount) {
        c.Problem(
            file, "open_map_require",
            Str(it->size(), " map requirements but ", mapCount, " map entries in ", kMapsFile));
    }
}

// The checks of the catalogues `cat` read from `contentRoot`, whose loading problems `problems`
// already holds, and of every file the content ships; `problems` gets theirs too.
void CheckContent(const std::string& contentRoot, const Catalogues& cat,
                  std::vector<ContentProblem>& problems) {
    // A catalogue file that could not be read is reported once; checking its empty records
    // would only repeat that.
    std::set<std::string> unreadable;
    // This must run before any check: the loader leaves the field empty just for a whole file, but
    // BuiltAddress and the file checks below use empty fields too.
    for (const ContentProblem& p : problems) {
        if (p.field.empty()) unreadable.insert(p.file);
    }
    auto readable = [&](std::string_view file) { return !unreadable.count(std::string(file)); };
    // The Checker appends to the same vector the loader filled, so loading problems come first in
    // the result.
    Checker c(contentRoot, problems);
    const Grants grants = CollectGrants(cat);
    const size_t mapCount = cat.topicData.topicInMap.size();
    if (readable(kTopicsFile)) CheckTopics(c, cat.topicData);
    if (readable(kMapsFile)) CheckMaps(c, cat.topicData);
    if (readable(kReactionsFile)) CheckReactions(c, cat.topicData);
    if (readable(kModelsFile)) CheckModels(c, cat.allModelData);
    if (readable(kCustomizeFile)) CheckCustomize(c, cat.customizeData, grants);
    if (readable(kDailyRewardFile)) CheckDaily(c, cat.dailyRewardData);
    if (readable(kOnlineRewardFile)) CheckOnline(c, cat.onlineRewardData);
    // Without the topics every achievement would be reported as having no topic, so both files are
    // needed.
    if (readable(kAchievementsFile) && readable(kTopicsFile)) {
        CheckAchievements(c, cat, grants);
    }
    if (readable(kQueenEventFile)) CheckQueenEvent(c, cat.queenEventData);
    if (readable(kAudioClipsFile) && readable(kMapsFile))
        CheckAudio(c, cat.audioClipData, mapCount);
    // The number of maps means something only if Maps.json opened; otherwise it would be 0 and
    // differ from any settings.
    if (readable(kMapsFile)) CheckMapCountAgainstSettings(c, mapCount);
    // Does not depend on the catalogues, so it runs even when none of them could be read.
    CheckShippedFiles(c);
}

}  // namespace

bool IsSafeAddress(std::string_view address) {
    // Passes the question on to the engine, so that there is a single rule for addresses.
    return engine::IsSafeAddress(address);
}

std::vector<ContentProblem> ValidateContent(const std::string& contentRoot) {
    std::vector<ContentProblem> problems;
    Catalogues cat = LoadCatalogues(contentRoot, &problems);
    CheckContent(contentRoot, cat, problems);
    return problems;
}

std::vector<std::pair<std::string, int>> SummarizeContent(const Catalogues& c) {
    // A set, so an item offered in several rounds or topics is counted once. Items are told apart
    // by their full address.
    std::set<std::string> items;
    for (const Topic& topic : c.topicData.topics)
        for (const TopicItem& round : topic.topicItem)
            items.insert(round.itemPath.begin(), round.itemPath.end());
    int effects[kEffectTypeCount] = {};
    for (const EffectItem& effect : c.customizeData.effectItems) {
        // The type becomes an array index, so a value out of range is left out of the count
        // instead of writing past the array.
        int type = static_cast<int>(effect.effectType);
        if (type >= 0 && type < kEffectTypeCount) ++effects[type];
    }
    auto count = [](size_t n) { return static_cast<int>(n); };
    // The list fixes the order and wording of the printed summary. Zero counts stay in it, so an
    // empty catalogue shows up as 0.
    return {
        {"topics", count(c.topicData.topics.size())},
        {"items", count(items.size())},
        {"models", count(c.allModelData.modelData.size())},
        {"body effects", effects[static_cast<int>(EffectType::Body)]},
        {"blink effects", effects[static_cast<int>(EffectType::Blink)]},
        {"foot effects", effects[static_cast<int>(EffectType::Foot)]},
        {"win animations", count(c.customizeData.winItems.size())},
        {"walk animations", count(c.customizeData.walkItems.size())},
        {"maps", count(c.topicData.topicInMap.size())},
        {"daily days", count(c.dailyRewardData.dayRewards.size())},
        {"online gifts", count(c.onlineRewardData.onceOnlineReward.size())},
        {"ranks", count(c.queenEventData.rank.size())},
        {"clips", count(c.audioClipData.clipList.size())},
        {"music loops", count(c.audioClipData.bgAudioClips.size())},
    };
}

int RunValidateContent(const std::string& contentRoot) {
    // The catalogues are read once: for the checks, then for the summary of what they hold.
    std::vector<ContentProblem> problems;
    const Catalogues cat = LoadCatalogues(contentRoot, &problems);
    // Must follow the load, since it reads from the list which files could not be opened.
    CheckContent(contentRoot, cat, problems);
    for (const ContentProblem& p : problems) {
        // The same three-part form as in the loader's log, with the middle part dropped for a
        // whole file.
        if (p.field.empty()) {
            std::printf("%s: %s\n", p.file.c_str(), p.message.c_str());
        } else {
            std::printf("%s: %s: %s\n", p.file.c_str(), p.field.c_str(), p.message.c_str());
        }
    }
    // What the content holds.
    for (const auto& [kind, n] : SummarizeContent(cat))
        std::printf("%s: %d\n", kind.c_str(), n);
    // The summary above is printed in both cases; only this last line tells success from failure.
    if (problems.empty()) {
        std::printf("Content OK: no problems under %s\n", contentRoot.c_str());
    } else {
        std::printf("Content check failed: %zu problem%s under %s\n", problems.size(),
                    problems.size() == 1 ? "" : "s", contentRoot.c_str());
    }
    // Standard output may be buffered when it goes to a file or pipe; flushing brings the report
    // out before the caller acts on the result.
    std::fflush(stdout);
    // The number of problems is not returned, because process exit codes are often cut to 8 bits:
    // 256 problems would then look like 0.
    return problems.empty() ? 0 : 1;
}
