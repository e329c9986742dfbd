/*
 * Writes JSON text by hand, reads two special field types, and loads and saves settings records as
 * files. JsonWriter appends to one string and shares a single flag, needComma_, between its
 * methods: each value or opening brace first asks Separate for a comma, and each finished value or
 * object sets the flag for the next. The loaders read a whole file, parse it and call the reader
 * only when the result is a JSON object, so a bad file never reaches a record.
 */
#include "zelk/services/json_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/check.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/platform/platform.h"
#include "zelk/services/settings_fields.h"

namespace zelk {

using nlohmann::json;

// [SECTION] JsonWriter

namespace {

// Length of the well-formed UTF-8 sequence that starts at s[i], or 0 when it is not one
// (stray continuation bytes, overlong forms, surrogates, code points past U+10FFFF, truncation).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise compare as
    // negative numbers.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(i);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The narrowed second byte rules out what the lead alone cannot: after E0 overlong forms
        // below U+0800, after ED the surrogates U+D800 to U+DFFF, after F0 overlong forms below
        // U+10000, and after F4 code points past U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the next lines, which read the following bytes without a check of their
    // own.
    if (i + length > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

bool IsPlainAscii(unsigned char c) {
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

template <class Number>
void AppendNumber(std::string& out, Number v) {
    // The longest 64-bit integer takes 20 characters, so to_chars cannot run out of room for the
    // integers written here.
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, result.ptr);
}

}  // namespace

void JsonWriter::Separate() {
    // For {"a":1,"b":2} the flag is clear after the brace and after each colon, and set after 1,
    // so the only comma lands before "b".
    if (needComma_) out_.push_back(',');
}

void JsonWriter::BeginObject() {
    Separate();
    out_.push_back('{');
    needComma_ = false;
}

void JsonWriter::EndObject() {
    out_.push_back('}');
    needComma_ = true;
}

void JsonWriter::Key(std::string_view name) {
    // Writing the name as a string value gives it the comma and the escaping; clearing the flag
    // afterwards keeps a comma from following the colon.
    Value(name);
    out_.push_back(':');
    needComma_ = false;
}

void JsonWriter::Value(bool v) {
    Separate();
    out_.append(v ? "true" : "false");
    needComma_ = true;
}

void JsonWriter::Value(int v) {
    Separate();
    AppendNumber(out_, v);
    needComma_ = true;
}

void JsonWriter::Value(int64_t v) {
    Separate();
    AppendNumber(out_, v);
    needComma_ = true;
}

void JsonWriter::Value(float v) {
    Separate();
    if (std::isfinite(v)) {
        // The double nearest the float is the float itself, so its shortest text reads back
        // exactly whether the reader parses it as a float or as a double.
        engine::AppendFloat(out_, static_cast<double>(v));
    } else {
        // JSON has no text for NaN or infinity, so a 0 keeps the document parseable.
        engine::LogError("JsonWriter: a non-finite number was written as 0");
        out_.push_back('0');
    }
    needComma_ = true;
}

// Writes a quoted string that is valid UTF-8 whatever bytes come in. Runs of plain ASCII are
// copied in one piece, quotes, backslashes and control characters are escaped, well-formed
// multi-byte sequences pass unchanged, and other bytes are replaced.
void JsonWriter::Value(std::string_view v) {
    Separate();
    out_.push_back('"');
    size_t i = 0;
    while (i < v.size()) {
        auto c = static_cast<unsigned char>(v[i]);
        if (IsPlainAscii(c)) {
            size_t end = i + 1;
            while (end < v.size() && IsPlainAscii(static_cast<unsigned char>(v[end])))
                ++end;
            out_.append(v.substr(i, end - i));
            i = end;
        } else if (c < 0x80) {
            switch (c) {
                case '"':
                    out_.append("\\\"");
                    break;
                case '\\':
                    out_.append("\\\\");
                    break;
                case '\b':
                    out_.append("\\b");
                    break;
                case '\f':
                    out_.append("\\f");
                    break;
                case '\n':
                    out_.append("\\n");
                    break;
                case '\r':
                    out_.append("\\r");
                    break;
                case '\t':
                    out_.append("\\t");
                    break;
                default: {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out_.append("\\u00");
                    out_.push_back(kHex[c >> 4]);
                    out_.push_back(kHex[c & 0xF]);
                }
            }
            ++i;
        } else if (size_t length = Utf8SequenceLength(v, i)) {
            out_.append(v.substr(i, length));
            i += length;
        } else {
            out_.append("\xEF\xBF\xBD");  // U+FFFD REPLACEMENT CHARACTER
            // Skips one byte, not a whole sequence, so a valid character right after a bad byte is
            // kept. The surrogate bytes ED A0 80 therefore give three replacement characters.
            ++i;
        }
    }
    out_.push_back('"');
    needComma_ = true;
}

void JsonWriter::Value(const std::vector<int>& v) {
    Separate();
    out_.push_back('[');
    for (size_t i = 0; i < v.size(); ++i) {
        // The numbers bypass Value, so the loop places its own commas.
        if (i) out_.push_back(',');
        AppendNumber(out_, v[i]);
    }
    out_.push_back(']');
    needComma_ = true;
}

void JsonWriter::Value(const std::vector<std::string>& v) {
    Separate();
    out_.push_back('[');
    // The elements go through Value, which adds the commas; without this reset, a list that
    // follows another value would start with one.
    needComma_ = false;
    for (const std::string& s : v)
        Value(std::string_view(s));
    out_.push_back(']');
    needComma_ = true;
}

void JsonWriter::Value(engine::DateTime v) {
    // A date is an object with one member, such as {"ticks":5}, the same form that ReadValue below
    // accepts.
    BeginObject();
    Key("ticks");
    Value(static_cast<int64_t>(v.ticks));
    EndObject();
}

// [SECTION] Reading fields

bool ReadValue(const engine::FieldReader& member, engine::DateTime& field) {
    const json& ticks = member.Member("ticks").value();
    // The library also counts unsigned numbers as integers, so the upper bound is tested
    // separately: 9223372036854775808 would turn negative when read as int64_t.
    if (!ticks.is_number_integer() ||
        (ticks.is_number_unsigned() &&
         ticks.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))) {
        member.Expected("{\"ticks\": a 64-bit integer}");
        return false;
    }
    field.ticks = ticks.get<int64_t>();
    return true;
}

bool ReadValue(const engine::FieldReader& member, FixedLength<std::vector<int>> field) {
    // Reading into a temporary first leaves the field untouched when the value is refused.
    std::vector<int> values;
    if (!member.Value(values)) return false;
    // The field keeps its length. Five values read into three entries lose the last two; two
    // values read into three leave the third entry as it was.
    size_t count = std::min(values.size(), field.values.size());
    std::copy_n(values.begin(), count, field.values.begin());
    return true;
}

// [SECTION] JsonUtils

namespace {

// Settings records are a few KB; a file near this size did not come from the game.
constexpr size_t kMaxSettingsFileBytes = size_t(1) << 20;

// Settings files live directly in the data directory under fixed names.
void AssertPlainFileName(std::string_view fileName) {
    CATWALK_ASSERT(
        !fileName.empty() && fileName.find('/') == std::string_view::npos,
        "JsonUtils: pass a plain file name, no folder; settings files sit in the data directory");
}

void KeepAsideBroken(const std::string& path, std::string_view problem) {
    // An empty result means the file could not be kept aside, and the log then says so instead of
    // giving the new name.
    std::string aside = engine::KeepAside(path);
    if (aside.empty())
        engine::LogError("LoadFromPersistentData: \"", path, "\" ", problem,
                         "; it could not be kept aside");
    else
        engine::LogError("LoadFromPersistentData: \"", path, "\" ", problem, "; kept aside as \"",
                         aside, "\"");
}

}  // namespace

bool JsonUtils::LoadFromPersistentData(std::string_view fileName, const Reader& read) {
    AssertPlainFileName(fileName);
    std::string path = engine::DataPath(fileName);
    engine::Log("LoadFromPersistentData: Load file \"", path, "\"");
    // A missing file is normal, as on a first start, so it is logged plainly and not as an error.
    if (!engine::PathExists(path)) {
        engine::Log("LoadFromPersistentData: File not found");
        return false;
    }
    std::string why;
    std::optional<std::string> text = engine::ReadFile(path, kMaxSettingsFileBytes, &why);
    if (!text) {
        KeepAsideBroken(path, engine::Str("cannot be read (", why, ")"));
        return false;
    }
    engine::Log("LoadFromPersistentData: File content: ", *text);
    json object = engine::ParseJson(*text, &why);
    // Covers both text that does not parse, which comes back as a discarded value with the reason
    // in `why`, and valid JSON of another kind, such as an array.
    if (!object.is_object()) {
        KeepAsideBroken(path, object.is_discarded() ? engine::Str("is ", why)
                                                    : std::string("is not a JSON object"));
        return false;
    }
    // Returns true once the reader has run; what it made of single fields is not reported here.
    read(object);
    return true;
}

bool JsonUtils::SaveTextToPersistentData(std::string_view fileName, std::string_view json) {
    AssertPlainFileName(fileName);
    std::string path = engine::DataPath(fileName);
    engine::Log("SaveToPersistentData: Save to file \"", path, "\"");
    engine::Log("SaveToPersistentData: File content: ", json);
    if (engine::WriteFileAtomic(path, json)) return true;
    engine::ReportSaveFailure(path);
    return false;
}

// Takes the path as it is, without the data directory or the plain-name check, and leaves a bad
// file where it lies.
bool JsonUtils::LoadAsset(const std::string& path, const Reader& read) {
    std::string why;
    std::optional<std::string> text = engine::ReadFile(path, kMaxSettingsFileBytes, &why);
    if (!text) {
        engine::LogError("JsonUtils:LoadAsset: cannot read \"", path, "\" (", why, ")");
        return false;
    }
    json object = engine::ParseJson(*text, &why);
    if (!object.is_object()) {
        engine::LogError("JsonUtils:LoadAsset: \"", path, "\" is ",
                         object.is_discarded() ? why : std::string("not a JSON object"));
        return false;
    }
    read(object);
    return true;
}

}  // namespace zelk
