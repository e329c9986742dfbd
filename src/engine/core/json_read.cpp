/*
 * Turns JSON text into a value and reports failure through a discarded result plus an optional
 * message. A character scan bounds the nesting first, so the parser gets only text within the
 * limit. The explaining variant calls the plain one and, when that fails on syntax, parses the
 * same text again to collect the parser's own message.
 */
#include "engine/core/json_read.h"

#include <nlohmann/json.hpp>

#include "engine/core/str.h"

namespace engine {

// Brackets inside strings do not count, so the text ["[["] has depth 1. A closer with no opener is
// ignored, and whether the bracket kinds match is left to the parser.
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
            // Depth grows by one at a time, so with a limit of 64 the 65th open bracket returns 65
            // at once.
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
    // The null is the parser callback; the false turns exceptions off, so broken text comes back
    // discarded.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() && error) *error = "not JSON";
    return value;
}

namespace {

// Builds nothing and accepts every value: run over text already known to be broken, it only
// hears the parser's complaint, which arrives as an exception object that is never thrown.
class SyntaxProbe : public nlohmann::json_sax<nlohmann::json> {
  public:
    std::string complaint;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) override {
        // Drop the "[json.exception.parse_error.101] " prefix: the rest says where and why.
        std::string_view what = e.what();
        size_t end = what.find("] ");
        complaint = std::string(end == what.npos ? what : what.substr(end + 2));
        return false;
    }
};

}  // namespace

nlohmann::json ParseJsonExplained(std::string_view text, std::string* error, int maxDepth) {
    nlohmann::json value = ParseJson(text, error, maxDepth);
    // Text refused for its depth keeps the message ParseJson gave it and skips the second parse.
    if (value.is_discarded() && error && JsonNestingDepth(text, maxDepth) <= maxDepth) {
        SyntaxProbe probe;
        nlohmann::json::sax_parse(text, &probe);
        // Without a complaint, "not JSON" stays as the message.
        if (!probe.complaint.empty()) *error = std::move(probe.complaint);
    }
    return value;
}

}  // namespace engine
