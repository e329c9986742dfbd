// The queen road's arithmetic, apart from the scene: which pieces a visit loads and where, how
// far the waiting stars carry the figure, what a piece is called and which name tag comes next.
// The scene (queen_event_manager.h) builds on these; tests and the benchmark call them directly.
//
// Ranks run from 0 (the start) to 500 (the queen); every hundredth rank is a milestone. A piece
// of rank r is named by the text of 500 - r, and that is also the rank its label shows, so the
// road counts down to the queen.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "records/catalogue.h"

namespace queen_road {

inline constexpr int kQueenRank = 500;
inline constexpr int kMilestoneStep = 100;
// Ranks loaded ahead of the current one on each visit.
inline constexpr int kLoadingRange = 100;
// Rivals at most this many ranks ahead of the current rank show their star counts.
inline constexpr int kStarsShownAhead = 10;
// Rivals after the player's new piece whose star counts move just beyond the player's.
inline constexpr int kRivalsRelabelled = 3;

// h(r): the hundred rank r lies in (0 for 0..99, 5 for the queen).
inline int Hundred(int rank) {
    return rank / kMilestoneStep;
}
inline bool IsMilestone(int rank) {
    return rank % kMilestoneStep == 0;
}
// The name of the piece of rank `rank`, and the rank text on it: "450" for rank 50.
std::string PieceName(int rank);

// Stars per rank by hundred: 0.54, 0.9, 1.8, 2.7, 3.6 for hundreds 0 to 4; 0 beyond (the queen
// walks no further).
float StarsPerRank(int hundred);
// Where `newStar` waiting stars take a figure at rank `rank`: rank + newStar / StarsPerRank,
// truncated. A target in a higher hundred than `rank` becomes that hundred's first rank (so a
// move stops at a milestone), and is never beyond the queen. The queen herself (rank 500) goes
// back to 0. The formula is kept as the road has always had it, so that a large gain from a low
// hundred snaps to its target's hundred and may skip a milestone on the way: rank 90 with 100
// stars reaches 90 + 185 = 275, which becomes 200, passing 100.
int TargetRank(int rank, int newStar);

// What a piece is, and so which template it comes from and where the figure stands on it.
enum class PieceKind { Start, Road, Milestone, Final, Sky };

struct PlannedPiece {
    PieceKind kind = PieceKind::Road;
    std::string address;  // the template to load
    int rank = 0;
    engine::Vec3 offset;  // subtracted from the template's position
    bool rival = false;   // a rival stands on it
};

// The pieces one visit from rank `rank` loads, in load order: the piece behind the figure (the
// start piece at rank 0; at a rank that is no milestone, the road piece of the rank before),
// then ranks rank .. rank + `range` (stopping at the queen's piece), then the sky of rank's
// hundred. A visit loads 100 ranks ahead, or as far as its move goes when that is further (a
// large gain snapped to a distant hundred).
// Road pieces of hundred h come from "Road/Road_0{h + 1}.prefab" and the sky from
// "Sky/Sky_0{h + 1}.prefab"; start, milestone and final pieces from the catalogue's addresses.
std::vector<PlannedPiece> PlanRoad(int rank, const QueenEventData& data, int range = kLoadingRange);

// The local position the figure stands at on the piece of rank `rank`: the final piece's at the
// queen, a road piece's between milestones, a milestone's at the other hundreds.
engine::Vec3 StandPosition(int rank, const QueenEventData& data);

// The name tag entry the next award gives after `nameTagIndex`, in a rank list of `count`
// entries: the next one while the list lasts, then the last entry again; -1 for an empty list.
int NextNameTagIndex(int nameTagIndex, size_t count);

// Rubies as the road's counter shows them: below 10 000 the number itself ("9999", "12.5"),
// then whole thousands with "K" up to below a million, whole millions with "M" up to below a
// billion, and whole billions with "B".
std::string FormatRuby(double ruby);

}  // namespace queen_road
