// The like counter on the shipped layout: its icon stays the heart through every pick.
#include "ui/like_counter.h"

#include <gtest/gtest.h>

#include "game_play_ui_test.h"

namespace {

using LikeCounterTest = GamePlayUITest;

TEST_F(LikeCounterTest, APickTurnsTheHeartOverAndItStaysTheHeart) {
    auto* heart = Node("Likes/Reaction").GetComponent<engine::Image>();
    ASSERT_TRUE(heart);
    const std::string picture = heart->sprite;
    ASSERT_EQ(picture, "Sprites/UI/heart.png");
    // Picks in a row, one before the last one's turn is over, each from another card.
    for (int pick = 0; pick < 4; ++pick) {
        SCOPED_TRACE(pick);
        ui.likeCounter->SelectReaction();
        h.RunFor(LikeCounter::kHeartTurnSeconds);
        EXPECT_EQ(heart->sprite, picture);
    }
    h.RunFor(2 * LikeCounter::kHeartTurnSeconds + 0.1);
    EXPECT_EQ(heart->sprite, picture);
    EXPECT_FLOAT_EQ(heart->transform().localScale.x, 1);
}

}  // namespace
