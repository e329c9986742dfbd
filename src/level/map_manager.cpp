/*
 * Moves a trigger line along the runway to pace a level: the player's crossings open choosing
 * rounds, and the last line starts the rating show. BindMap comes first, since it places a hidden
 * line for the trigger and a matching visible one between the map's two end nodes. The start point
 * then arms the trigger through TriggerStartPoint. From there each counted crossing runs
 * LineRoutine, which shifts both lines and rearms the trigger, until itIsShowTime switches
 * OnTriggerEnter from rounds to stopping characters.
 */
#include "level/map_manager.h"

#include <string>
#include <utility>

#include "characters/character.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "level/choosing_rounds.h"
#include "level/game_play_manager.h"
#include "level/rating_show.h"
#include "records/catalogue.h"

namespace {

// CheckStartPoint at the end tests the same tag with its own literal, so the two must change
// together.
constexpr const char* kPlayerTag = "Player";
constexpr const char* kBotTag = "Bot";

// The first object named `name` at or below `root`, inactive ones included.
engine::GameObject* FindByName(engine::GameObject& root, const std::string& name) {
    // The search goes depth first, so with duplicate names a match deep under the first child wins
    // over a shallower one under a later sibling.
    if (root.name == name) return &root;
    for (engine::Transform* child : root.transform().children()) {
        if (auto* found = FindByName(child->gameObject(), name)) return found;
    }
    return nullptr;
}

}  // namespace

// [SECTION] RunwayLine

engine::Vec3 RunwayLine::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return engine::Vec3::Zero();
    return points_[static_cast<size_t>(index)];
}

void RunwayLine::SetPosition(int index, engine::Vec3 point) {
    // An index past the end is ignored rather than growing the line; SetPositions alone sets how
    // many points there are.
    if (index < 0 || index >= positionCount()) return;
    points_[static_cast<size_t>(index)] = point;
    RefreshStrip();
}

void RunwayLine::SetPositions(std::vector<engine::Vec3> points) {
    points_ = std::move(points);
    RefreshStrip();
}

engine::Vec3 RunwayLine::WorldPosition(int index) const {
    return transform().TransformPoint(GetPosition(index));
}

void RunwayLine::ShowStrip(std::shared_ptr<engine::Material> material) {
    // The strip is made once; later calls swap its material. A line that never gets this call has
    // no strip, and RefreshStrip then does nothing for it.
    if (!strip_) {
        engine::GameObject* strip = engine::GameObject::Create("Strip", &transform());
        auto* renderer = strip->AddComponent<engine::MeshRenderer>();
        renderer->mesh = engine::Mesh::Box();
        strip_ = strip;
    }
    strip_->GetComponent<engine::MeshRenderer>()->material = std::move(material);
    RefreshStrip();
}

void RunwayLine::RefreshStrip() {
    if (!strip_) return;
    const engine::Vec3 a = WorldPosition(0);
    const engine::Vec3 b = WorldPosition(1);
    const float length = engine::Distance(a, b);
    // With fewer than two points the missing ends read as zero, so the count is checked as well as
    // the length. Hiding a near-zero segment also spares LookRotation a direction of no length.
    strip_->SetActive(positionCount() >= 2 && length > 1e-4f);
    if (!strip_->activeSelf()) return;
    // A unit box laid along the segment: its forward looks from end 0 to end 1.
    engine::Transform& t = strip_->transform();
    // Just above the runway's surface, so the two do not fight over the same depth.
    t.SetPosition(engine::Lerp(a, b, 0.5f) + engine::Vec3{0, kStripLift, 0});
    t.SetRotation(engine::LookRotation(b - a));
    // The strip inherits the line's scale, so dividing by it keeps the size in world units: a 6
    // unit segment under a z scale of 2 gets a local length of 3.
    const engine::Vec3 scale = transform().lossyScale();
    t.localScale = {kStripWidth / scale.x, 0.01f / scale.y, length / scale.z};
}

// [SECTION] MapManager

bool MapManager::BindMap(engine::GameObject& mapRoot) {
    // A missing node turns the result false but does not stop the binding, so one call warns about
    // all the absent names and still binds the rest.
    bool complete = true;
    auto find = [&](const std::string& name) {
        engine::GameObject* node = FindByName(mapRoot, name);
        if (!node) {
            engine::LogWarning("MapManager: BindMap: ", mapRoot.name, " has no node \"", name,
                               "\"");
            complete = false;
        }
        return node;
    };

    engine::GameObject* end0 = find("LineEnd_0");
    engine::GameObject* end1 = find("LineEnd_1");
    // Existing lines are kept on a repeat call and just placed again. choseCount and itIsShowTime
    // are not reset here.
    if (!lineRendererHide) {
        lineRendererHide =
            engine::GameObject::Create("LineHide", &transform())->AddComponent<RunwayLine>();
    }
    if (!lineRendererShow) {
        lineRendererShow =
            engine::GameObject::Create("LineShow", &transform())->AddComponent<RunwayLine>();
        auto glow = std::make_shared<engine::Material>();
        glow->name = "RunwayLine";
        glow->emission = {0.6f, 0.6f, 0.6f, 1};
        lineRendererShow->ShowStrip(std::move(glow));
    }
    if (end0 && end1) {
        for (RunwayLine* line : {lineRendererHide.get(), lineRendererShow.get()}) {
            // Points are stored in each line's own space, so the world positions of the ends are
            // converted first; LineRoutine later steps along that space's z.
            const engine::Transform& space = line->transform();
            line->SetPositions({space.InverseTransformPoint(end0->transform().position()),
                                space.InverseTransformPoint(end1->transform().position())});
        }
    }

    for (int k = 0; k < kPodiums; ++k) {
        rankingPodium[static_cast<size_t>(k)] = find("Podium_" + std::to_string(k));
        engine::GameObject* look = find("RankMesh_" + std::to_string(k));
        // A look without a renderer leaves null here without making the result false;
        // AddRankingMesh skips such a place.
        rankingPodiumMesh[static_cast<size_t>(k)] =
            look ? look->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
    }

    if (engine::GameObject* start = find("StartPoint")) {
        // A node that already carries the component is left alone, so binding twice does not stack
        // a second slab on it.
        if (!start->GetComponent<CheckStartPoint>()) {
            // A slab across the runway that the walking player cannot miss.
            auto* box = start->AddComponent<engine::BoxCollider>();
            box->isTrigger = true;
            // Half of the height of 2 is 1, so the slab stands on the node's origin and reaches
            // from 0 to 2, and from -3.6 to 3.6 across.
            box->center = {0, 1, 0};
            box->size = {7.2f, 2, 0.4f};
            start->AddComponent<CheckStartPoint>()->mapManager = this;
        }
    }
    return complete;
}

void MapManager::SpawnLable(const Topic& topic, const TopicData& topicData) {
    engine::Ref<MapManager> self(this);
    for (size_t i = 0; i < topic.topicItem.size(); ++i) {
        // A negative item would wrap to a huge slot and fail the range test below.
        const auto slot = static_cast<size_t>(topic.topicItem[i].whatIsItem);
        if (slot >= topicData.lables.size() || topicData.lables[slot].empty()) continue;
        // The place follows the item's index, not the number of labels spawned: if item 1 has no
        // label, item 2 still stands at startPos plus twice distantPos, leaving a gap.
        const engine::Vec3 where = startPos + distantPos * static_cast<float>(i);
        engine::Assets::LoadAsync<engine::Prefab>(topicData.lables[slot])
            .Completed([self, where](const engine::AssetHandle<engine::Prefab>& handle) {
                if (!self || handle.Status() != engine::AsyncStatus::Succeeded) return;
                engine::Instantiate(*handle.Result())->transform().SetPosition(where);
            });
    }
}

void MapManager::AddLineCollider() {
    if (!lineRendererHide) {
        engine::LogError("MapManager: AddLineCollider: no hidden line is bound");
        return;
    }
    // One trigger is reused for all the lines. Its ends are copied, not linked, so this method
    // must run again after the hidden line moves.
    if (!meshCollider) meshCollider = gameObject().AddComponent<engine::LineTrigger>();
    // The trigger lives on this object: the hidden line's ends come into its space.
    meshCollider->pointA = transform().InverseTransformPoint(lineRendererHide->WorldPosition(0));
    meshCollider->pointB = transform().InverseTransformPoint(lineRendererHide->WorldPosition(1));
    meshCollider->isTrigger = true;
    meshCollider->SetEnabled(true);
}

void MapManager::TriggerStartPoint() {
    AddLineCollider();
    if (gamePlay) gamePlay->PlayerReady();
}

void MapManager::DragLineNow() {
    // Cuts the wait short: the pending routine is replaced by one with no delay. Without a valid
    // routine there is no move to hurry.
    if (!lineRoutine_.IsValid()) return;
    StartLineRoutine(0);
}

void MapManager::AddRankingMesh(int podiumIndex, int rank) {
    // The podium under the contestant itself: each look is as tall as its place's rise, so on
    // another contestant's podium it would float or sink.
    if (podiumIndex < 0 || podiumIndex >= kPodiums || rank < 0 || rank >= kPodiums) return;
    // The two indices pick different things: podium 2 with rank 0 puts the look of RankMesh_0 on
    // Podium_2.
    engine::GameObject* target = rankingPodium[static_cast<size_t>(podiumIndex)].get();
    engine::MeshRenderer* look = rankingPodiumMesh[static_cast<size_t>(rank)].get();
    if (!target || !look) return;
    auto* renderer = target->GetComponentInChildren<engine::MeshRenderer>(true);
    if (!renderer) renderer = target->AddComponent<engine::MeshRenderer>();
    renderer->mesh = look->mesh;
    renderer->material = look->material;
}

void MapManager::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& who = other.gameObject();
    if (!itIsShowTime) {
        // Only the player paces the rounds; bots crossing a choosing line do nothing.
        if (!who.CompareTag(kPlayerTag)) return;
        // The line stays where it is for kRoundLineSeconds unless DragLineNow ends the wait
        // sooner.
        StartLineRoutine(kRoundLineSeconds);
        if (gamePlay && gamePlay->rounds) gamePlay->rounds->StartChoseEvent();
        return;
    }
    if (!who.CompareTag(kPlayerTag) && !who.CompareTag(kBotTag)) return;
    if (auto* character = who.GetComponentInParent<Character>()) character->AnimStop();
    // Every contestant that arrives is stopped, but the latch lets the first one alone, player or
    // bot, start the rating show.
    if (!called) {
        called = true;
        if (gamePlay && gamePlay->ratingShow) gamePlay->ratingShow->RateFashionEvent();
    }
}

void MapManager::StartLineRoutine(float delay) {
    // Stopping the earlier routine keeps two from running side by side, which would step the lines
    // and raise choseCount twice.
    StopRoutine(lineRoutine_);
    lineRoutine_ = StartRoutine(LineRoutine(delay));
}

engine::Routine MapManager::LineRoutine(float delay) {
    co_await engine::Wait(delay);
    // The trigger is off until AddLineCollider turns it on at the new ends; with no hidden line it
    // stays off.
    if (meshCollider) meshCollider->SetEnabled(false);
    const engine::Vec3 step{0, 0, kLineStep};
    for (RunwayLine* line : {lineRendererHide.get(), lineRendererShow.get()}) {
        if (!line) continue;
        // Moving both ends alike keeps the line's slant. With a step of 5, ends at z 10 and 12 go
        // to 15 and 17 here, but both to 15 on the final line.
        if (choseCount < kChoosingLines) {
            line->SetPosition(0, line->GetPosition(0) + step);
            line->SetPosition(1, line->GetPosition(1) + step);
        } else {
            // The final line: end 0 moves on and end 1 comes level with it.
            const engine::Vec3 end0 = line->GetPosition(0) + step;
            engine::Vec3 end1 = line->GetPosition(1);
            end1.z = end0.z;
            line->SetPosition(0, end0);
            line->SetPosition(1, end1);
        }
    }
    // The count changes after the loop so that the hidden and visible lines take the same branch;
    // raised inside it, they could part at the last choosing line.
    if (choseCount < kChoosingLines) {
        ++choseCount;
    } else {
        // Set before the trigger is rearmed, so a crossing of the final line is already handled as
        // the show and not as another round.
        itIsShowTime = true;
    }
    AddLineCollider();
}

// [SECTION] CheckStartPoint

void CheckStartPoint::Start() {
    engine::GameObject* found = engine::GameObject::Find(MapManager::kObjectName);
    // A manager found by name replaces the one BindMap set; if none is found, BindMap's stays.
    if (auto* manager = found ? found->GetComponent<MapManager>() : nullptr) mapManager = manager;
}

void CheckStartPoint::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player") && mapManager) mapManager->TriggerStartPoint();
}
