#include "queen_event/queen_road.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/str.h"
#include "records/catalogue_loader.h"

namespace queen_road {

namespace {

// Stars per rank in hundredths, by hundred: kept as whole numbers so that the targets come out
// exactly (27 stars at 0.54 per rank are 50 ranks, not 49.999...).
constexpr int64_t kStarsPerRankHundredths[] = {54, 90, 180, 270, 360};
constexpr int kPricedHundreds = 5;

}  // namespace

std::string PieceName(int rank) {
    return engine::Str(kQueenRank - rank);
}

float StarsPerRank(int hundred) {
    if (hundred < 0 || hundred >= kPricedHundreds) return 0;
    return static_cast<float>(kStarsPerRankHundredths[hundred]) / 100.0f;
}

int TargetRank(int rank, int newStar) {
    const int hundred = Hundred(rank);
    if (hundred < 0 || hundred >= kPricedHundreds) return 0;
    const int64_t gain = int64_t(std::max(newStar, 0)) * 100 / kStarsPerRankHundredths[hundred];
    int64_t target = rank + gain;
    if (target / kMilestoneStep > hundred) target = target / kMilestoneStep * kMilestoneStep;
    return static_cast<int>(std::min<int64_t>(target, kQueenRank));
}

std::vector<PlannedPiece> PlanRoad(int rank, const QueenEventData& data, int range) {
    rank = std::clamp(rank, 0, kQueenRank);
    const engine::Vec3 rate = data.spawnPosRate;
    const engine::Vec3 connect = data.spawnPosConnect;
    auto road = [](int r) { return RoadAddress(Hundred(r) + 1); };
    std::vector<PlannedPiece> out;
    out.reserve(size_t(std::max(range, 0)) + 3);

    // Behind the figure. The piece behind a rank between milestones stands where the rank
    // before it would, and is that rank's.
    if (rank == 0) {
        out.push_back({PieceKind::Start, data.startPointPath, 0, {}, false});
    } else if (!IsMilestone(rank)) {
        out.push_back({PieceKind::Road, road(rank), rank - 1,
                       connect * float(Hundred(rank)) - rate * 2.0f, true});
    }

    for (int k = 0; k <= range; ++k) {
        const int r = rank + k;
        const engine::Vec3 step = rate * float(k - 1);
        if (r == 0 || !IsMilestone(r)) {
            out.push_back({PieceKind::Road, road(r), r, step + connect * float(Hundred(r)), true});
        } else if (r == kQueenRank) {
            out.push_back({PieceKind::Final, data.lastPointPath, r, step + connect * 4.0f, false});
            break;
        } else {
            out.push_back({PieceKind::Milestone, data.middelPointPath, r,
                           step + connect * float(Hundred(r) - 1), false});
        }
    }

    out.push_back({PieceKind::Sky, SkyAddress(Hundred(rank) + 1), rank, {}, false});
    return out;
}

engine::Vec3 StandPosition(int rank, const QueenEventData& data) {
    if (rank >= kQueenRank) return data.playerLastPointLocalPos;
    if (!IsMilestone(rank)) return data.playerRoadLocalPos;
    return data.playerPointLocalPos;
}

int NextNameTagIndex(int nameTagIndex, size_t count) {
    if (count == 0) return -1;
    const int last = static_cast<int>(count) - 1;
    return std::clamp(nameTagIndex + 1, 0, last);
}

std::string FormatRuby(double ruby) {
    // Whole units of `unit`; held within what the counter can ever show, so that no value
    // overflows the conversion.
    auto whole = [ruby](double unit) {
        return static_cast<int64_t>(std::floor(std::min(ruby / unit, 1e15)));
    };
    if (ruby >= 1e9) return engine::Str(whole(1e9), "B");
    if (ruby >= 1e6) return engine::Str(whole(1e6), "M");
    if (ruby >= 1e4) return engine::Str(whole(1e3), "K");
    return engine::Str(static_cast<float>(ruby));
}

}  // namespace queen_road
