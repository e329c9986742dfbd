#include "engine/core/json_read.h"

#include <nlohmann/json.hpp>

#include "engine/core/str.h"

namespace engine {

int JsonNestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest && (deepest = depth) > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

nlohmann::json ParseJson(std::string_view text, std::string* error, int maxDepth) {
    if (JsonNestingDepth(text, maxDepth) > maxDepth) {
        if (error) *error = Str("nested deeper than ", maxDepth, " levels");
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() && error) *error = "not JSON";
    return value;
}

}  // namespace engine
