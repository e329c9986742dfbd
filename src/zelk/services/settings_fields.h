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
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/json_fields.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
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
//
// The reading rule of every record with a field table (the settings, the profile): a member that
// does not read (wrong type, an int out of range, a number past float range, an enumeration
// value out of its count, an array with one such entry) keeps the field's previous value (a new
// record's default, for the profile) and logs one warning naming the owner, the member and the
// path of what did not read:
//   UserData: member "activeModel" has the wrong type; kept its value (activeModel[1]: ...)
// Fields without a member keep their values and unknown members are ignored.

// Each ReadValue sets `field` from the value `member` stands at and returns true, or returns
// false, with the field untouched, after reporting why to the member's sink. An array replaces
// the field whole, and only when every entry reads.
template <class T>
requires requires(const engine::FieldReader& member, T& field) {
    member.Value(field);
}
bool ReadValue(const engine::FieldReader& member, T& field) {
    return member.Value(field);
}
template <class T>
bool ReadValue(const engine::FieldReader& member, std::vector<T>& field) {
    std::vector<T> values;
    if (!member.Value(values)) return false;
    field = std::move(values);
    return true;
}
// {"ticks": <100 ns ticks since 1 January of year 1>}
bool ReadValue(const engine::FieldReader& member, engine::DateTime& field);
bool ReadValue(const engine::FieldReader& member, FixedLength<std::vector<int>> field);

// Copies every member of `object` that names a field onto that field, by the rule above.
template <class T>
void ReadFields(T& record, const nlohmann::json& object, std::string_view owner) {
    std::string why;  // the first problem of the member being read
    engine::FieldSink sink([&why](const engine::FieldProblem& problem) {
        if (why.empty()) why = engine::Str(problem.path, ": ", problem.message);
    });
    engine::FieldReader reader(object, sink);
    if (!reader.IsObject()) {
        engine::LogWarning(owner, ": expected a JSON object; nothing was read");
        return;
    }
    T::VisitFields(record, [&](std::string_view name, auto&& field) {
        if (!reader.Has(name)) return;
        why.clear();
        if (!ReadValue(reader.Member(name), field))
            engine::LogWarning(owner, ": member \"", name,
                               "\" has the wrong type; kept its value (", why, ")");
    });
}

}  // namespace zelk
