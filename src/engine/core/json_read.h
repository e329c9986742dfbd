// The one way the game turns JSON text into a value. Files come from the player's data
// directory, from remote settings and from content, so the text is untrusted: nesting deeper
// than a real file ever needs is refused before anything is built (deep values blow the stack
// of every recursive walk that follows, dump() among them), and a parse error is an ordinary
// result, never an exception.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// No file of the game nests deeper than a handful of levels; 64 leaves ample room.
inline constexpr int kMaxJsonDepth = 64;

// The value of `text`, or a discarded value (is_discarded()) when the text is not JSON or
// nests deeper than `maxDepth` arrays and objects. `error`, when given, then says why in a few
// words ("not JSON", "nested deeper than 64 levels").
nlohmann::json ParseJson(std::string_view text, std::string* error = nullptr,
                         int maxDepth = kMaxJsonDepth);

// ParseJson for files a person writes and fixes (content): when the text is not JSON, `error`
// gives the parser's account with the place ("parse error at line 1, column 12: syntax error
// while parsing value - unexpected '}'; ..."), so the author finds the fault at once.
nlohmann::json ParseJsonExplained(std::string_view text, std::string* error,
                                  int maxDepth = kMaxJsonDepth);

// The deepest nesting of arrays and objects in `text`, counted without parsing; stops counting
// (and returns a value above `limit`) as soon as `limit` is passed.
int JsonNestingDepth(std::string_view text, int limit);

}  // namespace engine
