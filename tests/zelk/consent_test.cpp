/*
 * Runs the consent popup on real preferences and checks which answer is stored, at what moment,
 * and when the flow's routine ends. Boot builds the flow and a driver; the driver owns the
 * routine, a button stores the answer, and the routine notices it at its next check. A stored 0
 * means no, 1 means yes, and a missing key means there is no answer yet. Boot has to come first,
 * and a further boot replaces the objects that the fixture points to.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/platform/prefs.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "zelk/services/consent_flow.h"
#include "zelk/services/popup.h"

namespace zelk {
namespace {

using engine::Prefs;

// Owns the consent routine, as the start-up scene's controller does.
struct Driver : engine::Component {};

// Notes, when the popup hides, which answer was stored by then.
struct HideProbe : engine::Component {
    // Empty while the popup has not hidden, an empty inner value if it hid with nothing stored,
    // and a number if it hid after storing.
    std::optional<std::optional<int>> storedAtHide;  // outer: hidden at all
    void OnDisable() override {
        // A missing key has to be told apart from a stored 0, which GetInt alone could not do.
        storedAtHide = Prefs::HasKey(ConsentFlow::consentKey)
                           ? std::optional<int>(Prefs::GetInt(ConsentFlow::consentKey))
                           : std::nullopt;
    }
};

class ConsentTest : public ::testing::Test {
  protected:
    void Boot() {
        h.Boot([this](engine::Scene&) {
            flow = ConsentFlow::Create();
            driver = engine::GameObject::Create("Driver")->AddComponent<Driver>();
        });
        ASSERT_NE(flow, nullptr);
        popup = flow->gameObject().GetComponentInChildren<Popup>(true);
        ASSERT_NE(popup, nullptr);
    }
    // The handle stays valid while the routine runs, so the tests see the end of the flow as
    // IsValid turning false.
    engine::RoutineHandle StartFlow() {
        return driver->StartRoutine(ConsentFlow::ShowConsentFlowUI());
    }

    engine::testing::Harness h;
    ConsentFlow* flow = nullptr;
    Driver* driver = nullptr;
    Popup* popup = nullptr;
};

// With an answer stored, the routine finishes inside StartRoutine: the handle is already invalid
// on return and the popup stays closed.
TEST_F(ConsentTest, StoredAnswerIsReadAndEndsTheFlowOnItsFirstStep) {
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        Prefs::SetInt(ConsentFlow::consentKey, stored);
        Boot();
        EXPECT_TRUE(ConsentFlow::HasConsentSetting());
        EXPECT_EQ(ConsentFlow::GetConsentSetting(), stored == 1);

        // Without this, the second pass could find the line logged by the first.
        h.log().Clear();
        engine::RoutineHandle handle = StartFlow();
        EXPECT_FALSE(handle.IsValid());
        EXPECT_TRUE(h.log().Contains("ConsentFlow:ShowConsentFlowUI: done"));
        EXPECT_FALSE(popup->gameObject().activeSelf());
    }
}

// The probe tells the two orders apart: after the secondary button it finds 0 already stored,
// after the primary one it finds no key, and the 1 appears only afterwards.
TEST_F(ConsentTest, SecondaryStoresBeforeHidingPrimaryHidesBeforeStoring) {
    struct Case {
        bool primary;
        std::optional<int> storedAtHide;
        int stored;
    };
    for (const Case& c : {Case{false, 0, 0}, Case{true, std::nullopt, 1}}) {
        SCOPED_TRACE(c.primary ? "primary" : "secondary");
        // The first case leaves a 0 behind, which would end the second flow before its popup
        // opened.
        Prefs::DeleteKey(ConsentFlow::consentKey);
        Boot();
        auto* probe = popup->gameObject().AddComponent<HideProbe>();
        engine::RoutineHandle handle = StartFlow();
        ASSERT_TRUE(popup->gameObject().activeSelf());

        (c.primary ? popup->btnPrimary : popup->btnSecondary)->onClick.Invoke();
        ASSERT_TRUE(probe->storedAtHide.has_value());
        EXPECT_EQ(*probe->storedAtHide, c.storedAtHide);
        // On disk at once, not only at the end of the frame.
        Prefs::Reload();
        // The default of -1 keeps a missing key apart from a stored 0.
        EXPECT_EQ(Prefs::GetInt(ConsentFlow::consentKey, -1), c.stored);
        // The routine looks for the answer at intervals, so it ends within one interval of the
        // click and not at once.
        EXPECT_TRUE(h.RunUntil([&] { return !handle.IsValid(); }, flow->readyCheckInterval));
    }
}

TEST_F(ConsentTest, TappingAgreeOnTheRealPopupStoresOneAndEndsTheFlow) {
    Boot();
    engine::RoutineHandle handle = StartFlow();
    ASSERT_TRUE(popup->gameObject().activeSelf());
    EXPECT_EQ(popup->text->text,
              "This only uses device info for more interesting and relevant ads");
    // Attaching again replaces the handlers instead of adding more.
    popup->Awake();
    EXPECT_EQ(popup->btnPrimary->onClick.Count(), 1u);

    h.Step(flow->readyCheckInterval * 0.75);  // part of the way to the next check
    ASSERT_TRUE(engine::TapNode("ConsentPopup/Panel/BtnPrimary", h));
    EXPECT_EQ(Prefs::GetInt(ConsentFlow::consentKey, -1), 1);
    EXPECT_FALSE(popup->gameObject().activeSelf());
    EXPECT_TRUE(h.RunUntil([&] { return !handle.IsValid(); }, flow->readyCheckInterval));
    EXPECT_TRUE(h.log().Contains("ConsentFlow:ShowConsentFlowUI: done"));
}

// AskAgain opens the popup even though an answer exists, where the start-up flow would end at
// once. No routine is started here, so the buttons by themselves store the answer and hide the
// popup.
TEST_F(ConsentTest, AskingAgainShowsThePopupOverAStoredAnswerAndTheNewAnswerReplacesIt) {
    for (int stored : {1, 0}) {
        SCOPED_TRACE(stored);
        Prefs::SetInt(ConsentFlow::consentKey, stored);
        Boot();
        ConsentFlow::AskAgain();
        ASSERT_TRUE(popup->gameObject().activeSelf());
        EXPECT_EQ(ConsentFlow::GetConsentSetting(), stored == 1) << "kept until answered";
        // The other answer this time.
        (stored == 1 ? popup->btnSecondary : popup->btnPrimary)->onClick.Invoke();
        h.Step();
        EXPECT_FALSE(popup->gameObject().activeSelf());
        Prefs::Reload();
        EXPECT_EQ(Prefs::GetInt(ConsentFlow::consentKey, -1), stored == 1 ? 0 : 1);
    }
}

}  // namespace
}  // namespace zelk
