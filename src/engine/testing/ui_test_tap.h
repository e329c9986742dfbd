// TapNode driven by the test harness: each tap runs two harness frames. It lives with the
// harness, not the UI, so that only tests reach the harness.
#pragma once

#include <string_view>

#include "engine/testing/harness.h"
#include "engine/ui/ui.h"

namespace engine {

inline bool TapNode(GameObject& node, testing::Harness& harness) {
    return TapNode(node, [&harness] { harness.Step(); });
}

inline bool TapNode(std::string_view path, testing::Harness& harness) {
    return TapNode(path, [&harness] { harness.Step(); });
}

}  // namespace engine
