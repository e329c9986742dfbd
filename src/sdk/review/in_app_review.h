// The in-app review service, as a phone gives it: ask for a review flow, then launch it with what
// the request gave. Both are asynchronous and end in a later frame with no error or an error
// code. On the desktop the flow is a small "thank you for rating" panel ("Layouts/ReviewFlow.json"
// on a canvas above the game) that ends when its button is tapped or after kShowSeconds; a
// tester (or a test) makes either step fail with a chosen code instead.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/object.h"

namespace sdk {

enum class ReviewErrorCode {
    NoError,
    ServiceUnavailable,  // no review service on this device
    RequestExpired,      // the information of a request was used too late or twice
    Cancelled,           // the flow was closed before it showed
    InternalError,
};
inline constexpr int kReviewErrorCodeCount = 5;
// "NoError", "ServiceUnavailable", ...
const char* ReviewErrorName(ReviewErrorCode code);
std::optional<ReviewErrorCode> ParseReviewErrorName(std::string_view name);

// What a request hands to the launch.
struct ReviewInfo {
    int token = 0;
};

// One step under way: `done` turns true in a later frame, after `error` (and for a request,
// `info`) have their final values.
struct ReviewOperation {
    bool done = false;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    ReviewInfo info;
};

class InAppReview {
  public:
    static constexpr float kShowSeconds = 4;
    static constexpr const char* kLayout = "Layouts/ReviewFlow.json";

    static std::shared_ptr<ReviewOperation> RequestReviewFlow();
    // Shows the flow for `info`; information not from the last request fails with
    // RequestExpired.
    static std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info);

    // The outcome the next requests and launches report (NoError: they work).
    static void SetRequestError(ReviewErrorCode code);
    static void SetLaunchError(ReviewErrorCode code);
    // How many flows were shown in this run.
    static int FlowsShown();
};

}  // namespace sdk
