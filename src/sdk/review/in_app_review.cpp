/*
 * Plays an in-app review flow inside the game: a request hands out a numbered token, and a launch
 * with that token shows a thank-you panel. Both calls return an operation at once, and a
 * short-lived scene object marks it done later, so callers must wait for done. Tokens, preset
 * errors and the count of panels shown live in one process-wide state.
 */
#include "sdk/review/in_app_review.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"

namespace sdk {

namespace {

// Indexed by the numeric value of ReviewErrorCode, so the order must follow the enum. A code
// without a name here would leave a null entry.
constexpr const char* kErrorNames[kReviewErrorCodeCount] = {
    "NoError", "ServiceUnavailable", "RequestExpired", "Cancelled", "InternalError"};

struct ReviewState {
    ReviewErrorCode requestError = ReviewErrorCode::NoError;
    ReviewErrorCode launchError = ReviewErrorCode::NoError;
    int issued = 0;     // requests that handed out information
    int lastToken = 0;  // the information the last request handed out; 0 once launched
    int flowsShown = 0;
};

ReviewState& State() {
    static ReviewState state;
    return state;
}

// The service's work in the active scene: one object per step, gone when the step ends.
class ReviewStep : public engine::Component {
  public:
    std::shared_ptr<ReviewOperation> op;
    bool showFlow = false;

    void Start() override { StartRoutine(Run()); }

  private:
    engine::Routine Run() {
        // The wait lets Begin fill in the fields and RequestReviewFlow write its token before done
        // can become true.
        co_await engine::NextFrame();
        if (showFlow) {
            // The thank-you panel, above everything the game shows.
            engine::GameObject* canvasObject =
                engine::GameObject::Create("ReviewFlowCanvas", &transform());
            canvasObject->AddComponent<engine::Canvas>()->sortOrder = 100;
            engine::GameObject* panel =
                engine::LoadLayout(InAppReview::kLayout, &canvasObject->transform());
            bool tapped = false;
            // If the layout or its button is not found, tapped stays false and the time limit
            // alone ends the wait.
            engine::Transform* ok = panel ? panel->transform().Find("Panel/OkButton") : nullptr;
            if (auto* button = ok ? ok->gameObject().GetComponent<engine::Button>() : nullptr)
                button->onClick.Add([&tapped] { tapped = true; });
            ++State().flowsShown;
            const double until = engine::Time::realtimeSinceStartup + InAppReview::kShowSeconds;
            // A named awaiter: the compiler mishandles capturing temporaries inside co_await.
            engine::WaitUntil closed(
                [&tapped, until] { return tapped || engine::Time::realtimeSinceStartup >= until; });
            co_await closed;
        }
        // The caller shares the operation, so it outlives this object.
        op->done = true;
        engine::Destroy(&gameObject());
    }
};

std::shared_ptr<ReviewOperation> Begin(ReviewErrorCode error, bool showFlow) {
    auto op = std::make_shared<ReviewOperation>();
    op->error = error;
    auto* step = engine::GameObject::Create("InAppReview")->AddComponent<ReviewStep>();
    step->op = op;
    step->showFlow = showFlow;
    return op;
}

}  // namespace

const char* ReviewErrorName(ReviewErrorCode code) {
    const int i = static_cast<int>(code);
    // A number outside the table reads as "InternalError".
    return i >= 0 && i < kReviewErrorCodeCount ? kErrorNames[i] : "InternalError";
}

std::optional<ReviewErrorCode> ParseReviewErrorName(std::string_view name) {
    for (int i = 0; i < kReviewErrorCodeCount; ++i)
        if (name == kErrorNames[i]) return static_cast<ReviewErrorCode>(i);
    return std::nullopt;
}

std::shared_ptr<ReviewOperation> InAppReview::RequestReviewFlow() {
    ReviewState& s = State();
    auto op = Begin(s.requestError, false);
    if (op->error == ReviewErrorCode::NoError) {
        // Issued only on success, so a failed request leaves the previous token usable.
        op->info.token = ++s.issued;
        s.lastToken = op->info.token;
    }
    return op;
}

std::shared_ptr<ReviewOperation> InAppReview::LaunchReviewFlow(const ReviewInfo& info) {
    ReviewState& s = State();
    ReviewErrorCode error = s.launchError;
    // Only the newest token launches: after requests 1 and 2, token 1 is expired. The test for 0
    // is needed because lastToken is 0 before the first request and after a launch, and would
    // match.
    if (error == ReviewErrorCode::NoError && (info.token == 0 || info.token != s.lastToken))
        error = ReviewErrorCode::RequestExpired;
    // Used up before the panel appears, so a second launch with the same information expires. A
    // preset launch error leaves the token usable.
    if (error == ReviewErrorCode::NoError) s.lastToken = 0;
    return Begin(error, error == ReviewErrorCode::NoError);
}

// Stays in force for each later request until set again; operations already begun keep their own
// error.
void InAppReview::SetRequestError(ReviewErrorCode code) {
    State().requestError = code;
}

void InAppReview::SetLaunchError(ReviewErrorCode code) {
    State().launchError = code;
}

int InAppReview::FlowsShown() {
    return State().flowsShown;
}

}  // namespace sdk
