/*
 * Runs one visit to the rank road, from the profile to the finished move. StartLoadMap plans the
 * pieces, requests them asynchronously and starts two routines that wait on flags. PlacePlayer
 * waits for spawnMapDone and fakeLoadingDone, stands the figure on its rank and sets readyToMove;
 * AdvancePlayer waits for that and for stars, records the move in the profile and lets MovePlayer
 * animate it. moveDone is set by PlacePlayer when no stars wait, otherwise at the end of the
 * move's sequence. Load and tween callbacks hold a Ref and test it, because their object may be
 * destroyed before they run.
 */
#include "queen_event/queen_event_manager.h"

#include <algorithm>
#include <cmath>

#include "characters/player.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/str.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "queen_event/queen_event_road.h"
#include "queen_event/queen_event_ui.h"
#include "records/catalogue_loader.h"
#include "records/user_data.h"
#include "records/wallet.h"

using engine::GameObject;
using engine::Vec3;
namespace tween = engine::tween;
using namespace queen_road;

namespace {

// Rival names and pictures are drawn from the first this many entries of each list.
constexpr int kRivalChoices = 17;

// The added-stars marker's heights in a piece's own units, as the road's pieces were first
// made: it pops up a little, settles, then rises away. The marker is drawn on the screen canvas,
// where one of those units is this many canvas units.
constexpr float kMarkerRestY = 0.0575f;
constexpr float kMarkerPopY = 0.0582f;
constexpr float kMarkerGoneY = 0.07f;
constexpr float kMarkerCanvasPerPieceUnit = 11200;
constexpr float kMarkerPopScale = 1.1f;

// Labels are shown on the pieces from this many ranks behind the figure to this many ahead.
constexpr float kLabelsBehind = 0.5f;
constexpr float kLabelsAhead = 7.5f;

float MarkerY(float pieceY) {
    return (pieceY - kMarkerRestY) * kMarkerCanvasPerPieceUnit;
}

// Moves the image's fill from its present amount to `amount`. With `into` the tween joins that
// sequence and shares its timing; without it the tween runs on its own.
void FillTo(engine::Image& image, float amount, float seconds, engine::Sequence* into = nullptr) {
    engine::Ref<engine::Image> target(&image);
    engine::Tween fill = tween::To([target] { return target ? target->fillAmount() : 0.0f; },
                                   [target](float v) {
                                       if (target) target->SetFillAmount(v);
                                   },
                                   amount, seconds);
    fill.SetTarget(&image);
    if (into) into->Join(fill);
}

// Fades the picture or text on `node` to transparent over `seconds`.
void FadeOut(GameObject* node, float seconds) {
    if (!node) return;
    // An Image is preferred and a Text is the fallback; a node with neither is left as it is.
    auto* graphic = static_cast<engine::Graphic*>(node->GetComponent<engine::Image>());
    if (!graphic) graphic = node->GetComponent<engine::Text>();
    if (!graphic) return;
    engine::Ref<engine::Graphic> target(graphic);
    // The goal is the present colour with alpha 0, so the tint holds while the graphic fades.
    engine::Color clear = graphic->color;
    clear.a = 0;
    tween::To([target] { return target ? target->color : engine::Color{}; },
              [target](engine::Color c) {
                  if (target) target->color = c;
              },
              clear, seconds)
        .SetTarget(graphic);
}

}  // namespace

// [SECTION] The flow's calls

void QueenEventManager::GetData(UserData& data, GameFlow& manager) {
    // The qualified call reaches the base class directly. ReceiveData is overridden here to call
    // GetData, so an unqualified call would recurse without end.
    SceneController::ReceiveData(data, manager);
}

void QueenEventManager::StartScene() {
    StartShowData();
    StartLoadMap();
}

void QueenEventManager::StartShowData() {
    if (!userData) return;
    const UserData& u = *userData;
    if (uiManager) uiManager->RenderRuby(u.currentRuby);
    if (player) {
        if (const ModelData* model =
                allModelData ? FindModel(*allModelData, u.currentModel) : nullptr)
            player->CallEquipModel(*model);
        // The figure's controller has one lose state, "Lose 0"; idles 0 and 1 are drawn.
        player->CharacterLoadAnim(engine::Str("Win ", u.currentWinAnim), "Lose 0",
                                  engine::Str("Idle ", engine::Random::Range(0, 2)),
                                  engine::Str("CatWalk ", u.currentWalkAnim));
    }
    // The camera rides with the figure, placed as the scene set it relative to the holder.
    if (mainCamera && cameraHolder)
        mainCamera->transform().SetParent(&cameraHolder->transform(), false);
}

void QueenEventManager::StartLoadMap() {
    // Both routines dereference the profile or the road data without a test of their own, so they
    // are started only past this check.
    if (!userData || !queenEventData) return;
    UserData& u = *userData;
    // A stored rank outside 0..kQueenRank is pulled into range before it is used for the fill, the
    // medals and the road plan. visitRank_ keeps this value after the move has changed the
    // profile's rank.
    const int rank = std::clamp(u.currentRank, 0, kQueenRank);
    visitRank_ = rank;

    // The rivals' star counts climb from the player's own count; PieceLoaded adds a step for each
    // rival.
    tempStar = u.currentStar;
    if (fillProgress) fillProgress->SetFillAmount(float(rank) / float(kQueenRank));
    // Medals already reached fill at once, without a tween: with Hundred(rank) at 2, medals 0, 1
    // and 2 are full.
    for (int m = 0; m <= Hundred(rank) && m < kMedals; ++m)
        TriggerMedal(m, 0);

    // The flag makes this a one-time grant. AwardNameTag only changes the profile in memory, so
    // the save has to follow both it and the flag.
    if (!u.triggerQueenEvent) {
        u.getFirstNameTag = true;
        AwardNameTag();
        u.triggerQueenEvent = true;
        if (gameManager) gameManager->SaveUserData();
    }
    // The road reaches at least as far as the waiting stars carry the figure.
    const int target = u.newStar > 0 ? TargetRank(rank, u.newStar) : rank;
    // AdvancePlayer looks up the target's piece by name, so a long move widens the range until
    // that piece is part of the plan.
    loadingRange = std::max(kLoadingRange, target - rank);

    for (const PlannedPiece& planned : PlanRoad(rank, *queenEventData, loadingRange))
        LoadPiece(planned);
    // Both routines can start before any load has completed, since each first waits for its flags.
    StartRoutine(PlacePlayer());
    StartRoutine(AdvancePlayer());
}

void QueenEventManager::BackToHomeScene() {
    if (gameManager) gameManager->CallLoadScene(kGamePlayScene);
}

int QueenEventManager::GetRange() const {
    // This goes by the rank the road was built from, because AdvancePlayer may raise the profile's
    // rank while pieces are still loading.
    switch (Hundred(visitRank_)) {
        case 0:
        case 1:
        case 2:
            return 1;
        case 3:
            // The upper bound is exclusive, so this draws 1 or 2, and the next case 1, 2 or 3.
            return engine::Random::Range(1, 3);
        case 4:
            return engine::Random::Range(1, 4);
        default:
            return 0;
    }
}

void QueenEventManager::TriggerMedal(int index, float time) {
    if (index < 0 || index >= kMedals || !triggerMedals[size_t(index)]) return;
    engine::Image& medal = *triggerMedals[size_t(index)];
    if (time <= 0) {
        medal.SetFillAmount(1);
        return;
    }
    FillTo(medal, 1, time);
}

// Searches the road's children by name and passes over a match that has no QueenEventRoad. The
// result is also null while the piece is still loading or when it was not planned, so callers test
// it.
QueenEventRoad* QueenEventManager::FindPiece(int rank) const {
    if (!roadRoot) return nullptr;
    const std::string name = PieceName(rank);
    for (engine::Transform* child : roadRoot->transform().children()) {
        if (child->gameObject().name != name) continue;
        if (auto* piece = child->gameObject().GetComponent<QueenEventRoad>()) return piece;
    }
    return nullptr;
}

// [SECTION] Loading the road

void QueenEventManager::LoadPiece(const PlannedPiece& planned) {
    engine::Ref<QueenEventManager> self(this);
    // Counted before the request, so that a completion always finds its own load in the count.
    ++piecesPending_;
    engine::Assets::LoadAsync<engine::Prefab>(planned.address)
        .Completed([self, planned](const engine::AssetHandle<engine::Prefab>& h) {
            if (!self) return;
            // Failed loads are counted off too; otherwise the test below for the last pending load
            // could not come true.
            --self->piecesPending_;
            if (h.Status() != engine::AsyncStatus::Succeeded || !h.Result()) {
                engine::LogError("QueenEventManager: Failed to load! ", planned.address);
                // A road of which nothing loaded still lets the visit go on (and home).
                if (self->piecesPending_ == 0 && !self->spawnMapDone) {
                    engine::LogError("QueenEventManager: no piece of the road loaded");
                    self->spawnMapDone = true;
                }
                return;
            }
            GameObject* piece = engine::Instantiate(
                *h.Result(), self->roadRoot ? &self->roadRoot->transform() : nullptr);
            self->PieceLoaded(planned, *piece);
        });
}

void QueenEventManager::PieceLoaded(const PlannedPiece& planned, GameObject& piece) {
    ++piecesLoaded_;
    spawnMapDone = true;
    // The offset is taken from the position the prefab already has, so the prefab's own placement
    // still counts.
    piece.transform().localPosition -= planned.offset;
    // The sky has no rank. It gets no QueenEventRoad, so FindPiece and Update pass over it.
    if (planned.kind == PieceKind::Sky) {
        piece.name = "Sky";
        // The sky's invisible "Background" marker carries the colour the camera clears to.
        engine::Transform* marker = piece.transform().Find("Background");
        auto* look = marker ? marker->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
        auto* camera = mainCamera ? mainCamera->GetComponent<engine::Camera>() : nullptr;
        if (look && look->material && camera) camera->backgroundColor = look->material->color;
        return;
    }
    // FindPiece depends on this name; a piece named otherwise could not be found for standing or
    // moving.
    piece.name = PieceName(planned.rank);
    auto* road = piece.AddComponent<QueenEventRoad>();
    // Bind comes before GetRoadData, which writes into the texts that Bind creates.
    if (labelTemplate && labelCanvas) road->Bind(*labelTemplate, *labelCanvas);
    if (!planned.rival || !userData) return;

    // With 12 stars and a step of 1, the first rival handled shows 13 and the next 14. Rivals too
    // far ahead to show their count still add their step.
    tempStar += GetRange();
    auto draw = [](const std::vector<std::string>& list) -> std::string {
        // A list of 20 entries is drawn from indexes 0 to 16, a list of 5 from 0 to 4, and an
        // empty list gives an empty string.
        const int choices = std::min<int>(kRivalChoices, static_cast<int>(list.size()));
        return choices > 0 ? list[size_t(engine::Random::Range(0, choices))] : std::string();
    };
    const std::string name = draw(randomModelName);
    const std::string picture = draw(randomModelImg);
    // Beyond kStarsShownAhead ranks the count is passed as an empty string, which makes SetStar
    // hide the star row.
    const bool near = planned.rank - visitRank_ <= kStarsShownAhead;
    road->GetRoadData(name, PieceName(planned.rank), near ? engine::Str(tempStar) : "", picture);
}

// [SECTION] Placing and moving the figure

void QueenEventManager::AwardNameTag() {
    if (!userData || !queenEventData) return;
    UserData& u = *userData;
    const int index = NextNameTagIndex(u.nameTagIndex, queenEventData->rank.size());
    if (index < 0) {
        engine::LogWarning("QueenEventManager: the rank list is empty; no name tag to give");
        return;
    }
    // Index and path change together: the index decides which tag comes next, and the path is what
    // the congratulation screen is given.
    u.nameTagIndex = index;
    u.nameTagPath = queenEventData->rank[size_t(index)].nameTagPath;
}

engine::Routine QueenEventManager::PlacePlayer() {
    co_await engine::WaitUntil([this] { return spawnMapDone && fakeLoadingDone; });
    const UserData& u = *userData;
    const int rank = std::clamp(u.currentRank, 0, kQueenRank);
    QueenEventRoad* piece = FindPiece(rank);
    // On a milestone the player's labels are not written and addStarEffect stays null, so
    // MovePlayer leaves out the marker's animation.
    if (piece && !IsMilestone(rank)) {
        piece->MakePlayers(u.userName, engine::Str(u.currentStar),
                           u.newStar > 0 ? engine::Str("+", u.newStar) : "");
        addStarEffect = piece->starAdded;
    }
    if (piece && player) {
        // The figure keeps its world position while it changes parent; StandPosition is then local
        // to the piece. At rank 0 it stays where the scene put it.
        player->transform().SetParent(&piece->transform(), true);
        if (rank != 0) player->transform().localPosition = StandPosition(rank, *queenEventData);
    }
    readyToMove = true;
    // With no stars the visit ends here, and AdvancePlayer's wait is not met. With stars waiting,
    // the progress panel is left to the end of the move.
    if (u.newStar == 0) {
        if (uiManager) uiManager->ShowQueenProgress(kPanelSeconds);
        moveDone = true;
    }
}

engine::Routine QueenEventManager::AdvancePlayer() {
    co_await engine::WaitUntil(
        [this] { return readyToMove && userData && userData->newStar != 0; });
    UserData& u = *userData;
    const int from = std::clamp(u.currentRank, 0, kQueenRank);
    // The count is copied before the wallet uses up the waiting stars, so the target, the label
    // and the wallet call work from one number.
    const int stars = u.newStar;
    const int target = TargetRank(from, stars);
    // The queen starts the road again: her stars are spent on the crown, not banked.
    const bool restart = from >= kQueenRank;
    const int banked = u.currentStar + stars;

    if (QueenEventRoad* piece = FindPiece(target)) {
        if (!IsMilestone(target)) {
            piece->MakePlayers(u.userName, engine::Str(banked), "");
            // The next rivals are renumbered to stay ahead of the player: with 40 banked they show
            // 41, 42 and so on. The run stops at a milestone or after kRivalsRelabelled pieces.
            for (int i = 1; i <= kRivalsRelabelled && !IsMilestone(target + i); ++i) {
                if (QueenEventRoad* rival = FindPiece(target + i))
                    rival->SetStar(engine::Str(banked + i));
            }
        }
        // The figure hangs on the target's piece before it walks but keeps its world position, so
        // it does not jump; the walk then runs in that piece's local space.
        if (player) player->transform().SetParent(&piece->transform(), true);
    }

    // The whole move goes on record at once: rank, the milestone's name tag, and the waiting
    // stars banked (or, at the queen's fresh start, used up) by the wallet, which saves it.
    const bool congrats = IsMilestone(target);
    // Rank and name tag are set before the wallet call, because a value written after it would
    // miss that save.
    u.currentRank = target;
    if (congrats) AwardNameTag();
    if (gameManager) {
        Wallet& wallet = gameManager->GetWallet();
        if (restart)
            wallet.Spend(Currency::Star, stars, {});
        else
            wallet.BankStars(stars);
    }
    movedTo = target;
    MovePlayer(StandPosition(target, *queenEventData), congrats, target);
}

// Builds the move as one timed sequence: the marker pops until 0.35 s, settles by 0.5 s and starts
// to leave at 0.85 s; the figure walks from 1.3 s to 2.8 s, and the result is shown after that.
void QueenEventManager::MovePlayer(Vec3 newPos, bool congrats, int newRank) {
    newPlayerPos = newPos;
    engine::Sequence move = tween::NewSequence();
    move.SetTarget(this);

    if (addStarEffect) {
        engine::Transform& marker = addStarEffect->transform();
        move.Insert(0, tween::LocalMoveY(marker, MarkerY(kMarkerPopY), 0.35f));
        move.Insert(0, tween::Scale(marker, kMarkerPopScale, 0.35f));
        move.Insert(0.35f, tween::LocalMoveY(marker, MarkerY(kMarkerRestY), 0.12f));
        move.Insert(0.35f, tween::Scale(marker, 1.0f, 0.15f));
        engine::Ref<GameObject> shown = addStarEffect;
        // The rise and the fades are separate tweens started by this callback, so they do not
        // lengthen the sequence. The rise lasts until 1.85 s and overlaps the start of the walk.
        move.InsertCallback(0.85f, [shown] {
            if (!shown) return;
            tween::LocalMoveY(shown->transform(), MarkerY(kMarkerGoneY), 1.0f)
                .SetTarget(shown.get());
            FadeOut(shown.get(), 0.5f);
            engine::Transform& t = shown->transform();
            // Fading the marker's own graphic does not reach its children, so up to two of them
            // are faded as well.
            for (int child = 0; child < 2 && child < t.childCount(); ++child)
                FadeOut(&t.GetChild(child)->gameObject(), 0.5f);
        });
    }

    engine::Ref<Player> figure = player;
    if (figure) {
        move.InsertCallback(kWalkDelay, [figure] {
            // The walk's steps play while the tween carries the figure.
            if (!figure) return;
            figure->AnimMoveForward();
            figure->move = false;
        });
        move.Insert(kWalkDelay, tween::LocalMove(figure->transform(), newPos, kWalkSeconds)
                                    .SetEase(engine::Ease::InOutSine));
    } else {
        // Without a figure an equal pause of 2.8 s keeps the later steps at their usual time.
        move.AppendInterval(kWalkDelay + kWalkSeconds);
    }

    engine::Ref<QueenEventManager> self(this);
    move.AppendCallback([self, figure, congrats, newRank] {
        if (!self) return;
        // The walk animation is stopped before the win animation starts.
        if (figure) {
            figure->AnimStop();
            figure->AnimWin();
        }
        if (congrats) {
            if (self->uiManager && self->userData) {
                self->uiManager->ShowUiCongrats(self->userData->nameTagPath);
                if (newRank >= kQueenRank) self->uiManager->ShowQueenTitle();
            }
            self->Celebrate(newRank);
        } else if (self->uiManager) {
            self->uiManager->ShowQueenProgress(kPanelSeconds);
        }
    });
    if (fillProgress)
        FillTo(*fillProgress, float(newRank) / float(kQueenRank), kFillSeconds, &move);
    // The index is checked against kMedals before the array is read, so the order of these
    // conditions matters.
    if (IsMilestone(newRank) && Hundred(newRank) < kMedals &&
        triggerMedals[size_t(Hundred(newRank))])
        FillTo(*triggerMedals[size_t(Hundred(newRank))], 1, kFillSeconds, &move);
    // Appended last, so moveDone turns true only once the walk and the fills are over.
    move.AppendCallback([self] {
        if (self) self->moveDone = true;
    });
}

void QueenEventManager::Celebrate(int newRank) {
    // Confetti over the figure's piece: the milestone's arch, or the queen's stage.
    engine::Transform* piece = player ? player->transform().parent() : nullptr;
    // AdvancePlayer has normally made the target's piece the figure's parent; the lookup by rank
    // serves when there is no figure or it has no parent.
    if (!piece) piece = FindPiece(newRank) ? &FindPiece(newRank)->transform() : nullptr;
    // The confetti is an inactive part of the piece that only needs switching on; a piece without
    // that node celebrates without it.
    if (engine::Transform* confetti = piece ? piece->Find("Look/Confetti") : nullptr)
        confetti->gameObject().SetActive(true);
}

void QueenEventManager::Update() {
    if (!roadRoot || !player || !queenEventData) return;
    // Ranks run along the road's step; the window moves with the figure.
    const float step = std::abs(queenEventData->spawnPosRate.z);
    // A zero step would make the division below meaningless.
    if (step <= 0) return;
    const float at = player->transform().position().z;
    for (engine::Transform* child : roadRoot->transform().children()) {
        auto* piece = child->gameObject().GetComponent<QueenEventRoad>();
        if (!piece || !piece->labels) continue;
        // Pieces ahead have a smaller z than the figure. With a step of 10 and the figure at z
        // -50, a piece at -120 is 7 ranks ahead and labelled, one at -130 is 8 ahead and hidden,
        // and one at -40 is 1 behind and hidden.
        const float ahead = (at - child->position().z) / step;
        piece->ShowLabels(ahead >= -kLabelsBehind && ahead <= kLabelsAhead);
    }
}
