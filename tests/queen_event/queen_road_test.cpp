// The road's arithmetic: targets, the pieces a visit loads, name tags and the ruby counter.
#include <gtest/gtest.h>

#include "queen_event/queen_road.h"
#include "records/catalogue_loader.h"

using namespace queen_road;

// At rank 90, 100 stars are worth 100 / 0.54 = 185 ranks once truncated. That reaches 275, in
// another hundred, so the move ends on 200. From 350 a gain of 10 stays within its hundred and
// stands at 360.
TEST(QueenRoad, TargetRankFromTheStarsWaiting) {
    struct Case {
        int rank, stars, target;
        const char* why;
    } cases[] = {
        {0, 27, 50, "27 / 0.54 is 50 exactly"},
        {0, 26, 48, "truncated, not rounded"},
        {90, 100, 200, "275 snaps to its hundred's first rank"},
        {350, 27, 360, "27 / 2.7"},
        {150, 9, 160, "9 / 0.9"},
        {99, 1, 100, "one step onto the milestone"},
        {450, 1000, 500, "a gain past the queen stops there"},
        {150, 100000, 500, "a snap beyond 500 is capped"},
        {500, 1, 0, "the queen starts again"},
        {500, 1000, 0, "whatever she brings"},
        {420, 0, 420, "no stars, no move"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TargetRank(c.rank, c.stars), c.target)
            << c.rank << " + " << c.stars << ": " << c.why;
}

// A piece's name is 500 minus its rank, as text: the start reads 500 and the last piece 0.
TEST(QueenRoad, PiecesAreNamedByTheRanksLeft) {
    EXPECT_EQ(PieceName(50), "450");
    EXPECT_EQ(PieceName(0), "500");
    EXPECT_EQ(PieceName(500), "0");
}

TEST(QueenRoad, AVisitLoadsTheRanksAheadWithTheirKinds) {
    QueenEventData data = LoadQueenEventData();
    struct Case {
        int rank;
        // From 350 the plan holds ranks 349 to 450, which is 102 pieces, and the sky makes 103.
        // From 450 the road stops at 500, so 52 pieces and the sky make 53.
        size_t pieces;  // sky included
        // At 0, 300 and 500 this is the figure's own rank; from 350 and 450 it is one rank lower.
        int behind;     // rank of the first piece, the one behind the figure
        PieceKind first;
        int last;  // the last rank loaded
        PieceKind lastKind;
    } cases[] = {
        {0, 103, 0, PieceKind::Start, 100, PieceKind::Milestone},
        {350, 103, 349, PieceKind::Road, 450, PieceKind::Road},
        {300, 102, 300, PieceKind::Milestone, 400, PieceKind::Milestone},
        {450, 53, 449, PieceKind::Road, 500, PieceKind::Final},
        {500, 2, 500, PieceKind::Final, 500, PieceKind::Final},
    };
    for (const Case& c : cases) {
        std::vector<PlannedPiece> plan = PlanRoad(c.rank, data);
        // Must stop the test on a mismatch: front() and the size - 2 index below need at least two
        // pieces.
        ASSERT_EQ(plan.size(), c.pieces) << c.rank;
        EXPECT_EQ(plan.front().rank, c.behind) << c.rank;
        EXPECT_EQ(plan.front().kind, c.first) << c.rank;
        EXPECT_EQ(plan.back().kind, PieceKind::Sky) << c.rank;
        EXPECT_EQ(plan.back().address, SkyAddress(Hundred(c.rank) + 1)) << c.rank;
        EXPECT_EQ(plan[plan.size() - 2].rank, c.last) << c.rank;
        EXPECT_EQ(plan[plan.size() - 2].kind, c.lastKind) << c.rank;
        for (const PlannedPiece& p : plan) {
            if (p.kind == PieceKind::Road) {
                EXPECT_TRUE(p.rival) << p.rank;
                // A plan can span two hundreds, as 350 to 450 does. Each road piece takes its
                // address from its own rank, while the sky takes it from the rank the visit starts
                // at.
                EXPECT_EQ(p.address, RoadAddress(Hundred(p.rank) + 1)) << p.rank;
            } else {
                EXPECT_FALSE(p.rival) << p.rank;
            }
        }
    }
}

TEST(QueenRoad, AMoveBeyondTheRangeLoadsAsFarAsItGoes) {
    QueenEventData data = LoadQueenEventData();
    // 90 with 100 stars goes to 200: the visit's road reaches it.
    std::vector<PlannedPiece> plan = PlanRoad(90, data, TargetRank(90, 100) - 90);
    // Ranks 89 to 200 are 112 pieces, plus the sky.
    ASSERT_EQ(plan.size(), 113u);
    EXPECT_EQ(plan[plan.size() - 2].rank, 200);
    EXPECT_EQ(plan[plan.size() - 2].kind, PieceKind::Milestone);
}

TEST(QueenRoad, PiecesStandAtTheirOffsets) {
    QueenEventData data = LoadQueenEventData();
    const engine::Vec3 rate = data.spawnPosRate, connect = data.spawnPosConnect;
    std::vector<PlannedPiece> plan = PlanRoad(350, data);
    auto find = [&plan](int rank, PieceKind kind) {
        for (const PlannedPiece& p : plan)
            if (p.rank == rank && p.kind == kind) return p.offset;
        ADD_FAILURE() << "no piece of rank " << rank;
        return engine::Vec3{};
    };
    // From 350 the rate is multiplied by rank - 351: -2 here, 9 for rank 360, 49 for rank 400.
    EXPECT_EQ(find(349, PieceKind::Road), connect * 3.0f - rate * 2.0f);
    EXPECT_EQ(find(350, PieceKind::Road), rate * -1.0f + connect * 3.0f);
    EXPECT_EQ(find(360, PieceKind::Road), rate * 9.0f + connect * 3.0f);
    EXPECT_EQ(find(400, PieceKind::Milestone), rate * 49.0f + connect * 3.0f);
    // The connecting step is added after the milestone: 400 still counts three of them, 401 counts
    // four.
    EXPECT_EQ(find(401, PieceKind::Road), rate * 50.0f + connect * 4.0f);
    EXPECT_EQ(PlanRoad(450, data)[51].offset, rate * 49.0f + connect * 4.0f);  // the final piece
}

// The index moves on by one and stops at count - 1, so 12 tags end at 11. An empty list gives -1.
TEST(QueenRoad, NameTagsStayInTheRankList) {
    EXPECT_EQ(NextNameTagIndex(-1, 12), 0);
    EXPECT_EQ(NextNameTagIndex(4, 12), 5);
    EXPECT_EQ(NextNameTagIndex(11, 12), 11);
    EXPECT_EQ(NextNameTagIndex(40, 12), 11);
    EXPECT_EQ(NextNameTagIndex(-1, 0), -1);
}

// Amounts below 10000 are written in full. Above that the short form truncates, so 999999 stays
// 999K and 25500000 reads 25M.
TEST(QueenRoad, RubiesInTheShortForm) {
    struct Case {
        double ruby;
        const char* text;
    } cases[] = {
        {0, "0"},        {9999, "9999"},    {12.5, "12.5"},      {10000, "10K"}, {999999, "999K"},
        {1000000, "1M"}, {25500000, "25M"}, {999999999, "999M"}, {1e9, "1B"},    {7.9e10, "79B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatRuby(c.ruby), c.text) << c.ruby;
}
