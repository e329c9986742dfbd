// Field tables of plain records. A record lists its fields once, in declaration order, as
// (JSON member name, field) pairs in a static `VisitFields(self, visit)`; that one table drives
// its JSON writing, its JSON reading and, for settings, the remote-config keys.
//
//   static void VisitFields(auto& self, auto&& visit) {
//       visit("playTime", self.playTime);
//       visit("activeModel", zelk::FixedLength{self.activeModel});
//   }
//
// Light enough for record headers: the JSON work itself is compiled once, in json_utils.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/log.h"
#include "engine/core/wallclock.h"

namespace zelk {

// [SECTION] Field kinds

// An int array whose length is fixed by the record (ownership arrays indexed by catalogue id).
// Reading never changes its length: entries present in the file overwrite entry by entry, the
// rest keep their values, and entries past the end are ignored. Other arrays replace whole.
template <class Vec>
struct FixedLength {
    Vec& values;
};
template <class Vec>
FixedLength(Vec&) -> FixedLength<Vec>;

// [SECTION] Writing

// A compact JSON writer into one string: members in the order written, no spaces, numbers in
// their shortest exact form. Strings are escaped; invalid UTF-8 becomes U+FFFD so that the
// output always parses.
class JsonWriter {
  public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void BeginObject();
    void EndObject();
    void Key(std::string_view name);

    void Value(bool v);
    void Value(int v);
    void Value(int64_t v);
    // Written as the shortest text of the float's exact value, so that any reader gets the same
    // float back. A non-finite value (which JSON cannot hold) is written as 0 and logged.
    void Value(float v);
    void Value(std::string_view v);
    void Value(const char* v) { Value(std::string_view(v)); }
    void Value(const std::vector<int>& v);
    void Value(const std::vector<std::string>& v);
    // {"ticks": <100 ns ticks since 1 January of year 1>}
    void Value(engine::DateTime v);
    template <class Vec>
    void Value(FixedLength<Vec> v) {
        Value(static_cast<const std::vector<int>&>(v.values));
    }
    template <class E>
    requires std::is_enum_v<E>
    void Value(E v) { Value(static_cast<int>(v)); }

  private:
    void Separate();

    std::string& out_;
    bool needComma_ = false;
};

// The record as one JSON object with a member per field, in table order.
template <class T>
void WriteFields(JsonWriter& writer, const T& record) {
    writer.BeginObject();
    T::VisitFields(record, [&writer](std::string_view name, const auto& field) {
        writer.Key(name);
        writer.Value(field);
    });
    writer.EndObject();
}

template <class T>
std::string FieldsToJson(const T& record, size_t reserve = 256) {
    std::string out;
    out.reserve(reserve);
    JsonWriter writer(out);
    WriteFields(writer, record);
    return out;
}

// [SECTION] Reading

// Each ReadValue sets `field` from `json` and returns true, or returns false and leaves the
// field untouched when the JSON value has another type (or an int is out of range).
bool ReadValue(const nlohmann::json& json, bool& field);
bool ReadValue(const nlohmann::json& json, int& field);
bool ReadValue(const nlohmann::json& json, float& field);
bool ReadValue(const nlohmann::json& json, std::string& field);
bool ReadValue(const nlohmann::json& json, std::vector<int>& field);
bool ReadValue(const nlohmann::json& json, std::vector<std::string>& field);
bool ReadValue(const nlohmann::json& json, engine::DateTime& field);
bool ReadValue(const nlohmann::json& json, FixedLength<std::vector<int>> field);
// Enumerations are stored as their numbers; a type E provides `int EnumCount(E)` (found by
// argument-dependent lookup) and numbers outside [0, count) are rejected.
template <class E>
requires std::is_enum_v<E>
bool ReadValue(const nlohmann::json& json, E& field) {
    int number = 0;
    if (!ReadValue(json, number) || number < 0 || number >= EnumCount(E{})) return false;
    field = static_cast<E>(number);
    return true;
}

bool IsObject(const nlohmann::json& json);
// The member `name` of object `json`, or null.
const nlohmann::json* FindMember(const nlohmann::json& json, std::string_view name);

// Copies every member of `object` that names a field onto that field. Fields without a member
// keep their values, unknown members are ignored, and a member of the wrong type keeps the
// field's value and logs one warning naming `owner` and the member.
template <class T>
void ReadFields(T& record, const nlohmann::json& object, std::string_view owner) {
    if (!IsObject(object)) {
        engine::LogWarning(owner, ": expected a JSON object; nothing was read");
        return;
    }
    T::VisitFields(record, [&](std::string_view name, auto&& field) {
        const nlohmann::json* member = FindMember(object, name);
        if (member && !ReadValue(*member, field))
            engine::LogWarning(owner, ": member \"", name, "\" has the wrong type; kept its value");
    });
}

}  // namespace zelk
