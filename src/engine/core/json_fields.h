// Typed fields out of a parsed JSON value (ParseJson, json_read.h), without exceptions. A
// FieldReader stands at one value of a document and knows its path from the root
// ("topics[3].topicItem[2].itemPath[1]"). Reading a member that is absent leaves the field as it
// was; reading one of the wrong form leaves it as it was too and hands one FieldProblem, with
// its path, to the reader's FieldSink. Reading never stops at a problem: the caller decides what
// a problem costs (the field's default, its previous value, the component, the whole file), and
// each reader of the game writes that rule at its top.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"

namespace engine {

// [SECTION] Problems

struct FieldProblem {
    std::string path;     // from the reader's root; "" for the root itself
    std::string message;  // "expected a number", "12 is not a WhatIsItem (0..9)", "missing"
    // The form the value should have had ("a number", "[x, y, z]"); "" when the problem is not
    // about the value's form (a duplicate name, a reference to nothing).
    std::string expected;
};

// How a path spells members and entries.
enum class PathStyle {
    Dotted,   // topics[3].itemPath[1]: catalogues, settings, layouts
    Slashed,  // children/1/transform/scale: prefab and animation documents
};

// Where the problems of one read go: each is handed to `report` as it is found, and counted.
class FieldSink {
  public:
    explicit FieldSink(std::function<void(const FieldProblem&)> report,
                       PathStyle style = PathStyle::Dotted)
        : report_(std::move(report)), style_(style) {}

    void Report(const FieldProblem& problem);
    int count() const { return count_; }
    PathStyle style() const { return style_; }

  private:
    std::function<void(const FieldProblem&)> report_;
    PathStyle style_;
    int count_ = 0;
};

// [SECTION] Enumerations and records read from data

// An enumeration stored as its number declares, beside itself (so that argument-dependent
// lookup finds them): `constexpr int EnumCount(E)`, its values being 0 .. count - 1, and
// `constexpr std::string_view EnumTypeName(E)`, its name in messages ("WhatIsItem").
template <class E>
concept DataEnum = std::is_enum_v<E> && requires(E e) {
    { EnumCount(e) } -> std::convertible_to<int>;
    { EnumTypeName(e) } -> std::convertible_to<std::string_view>;
};

class FieldReader;

// A record read from a JSON object declares `void ReadFields(const FieldReader&, T&)` beside
// itself (found by argument-dependent lookup), reading each member with FieldReader::Field.
template <class T>
concept FieldRecord = std::is_class_v<T> && requires(const FieldReader& r, T& t) {
    ReadFields(r, t);
};

// One entry of a table of names a value may take: {"sphere", ParticleShape::Sphere}.
template <class T>
struct NamedValue {
    std::string_view name;
    T value;
};

// [SECTION] FieldReader

// Value(...) reads the value the reader stands at; Field(key, ...) reads the member `key` of
// it. Each sets `out` and returns true, or leaves `out` as it was and returns false after
// reporting one problem (more than one for arrays and records, one per entry or member that
// did not read). A Field whose member is absent returns true and leaves `out` alone; so does
// one asked of a value that is no object (whoever stepped to that value reports its form).
class FieldReader {
  public:
    // A reader at `root`, whose problems go to `sink` with paths continuing `path`. It refers
    // to both: they outlive it and the readers it hands out.
    FieldReader(const nlohmann::json& root, FieldSink& sink, std::string path = {});

    // [SECTION] Where the reader stands

    const nlohmann::json& value() const { return *value_; }
    const std::string& path() const { return path_; }
    FieldSink& sink() const { return *sink_; }
    bool IsPresent() const;  // false at a member the object does not have
    bool IsObject() const;
    bool Has(std::string_view key) const;  // whether this is an object with member `key`
    size_t size() const;                   // entries of an array; 0 for any other value

    // A reader at member `key` (not present when absent) or at entry `index` of an array.
    FieldReader Member(std::string_view key) const;
    FieldReader Entry(size_t index) const;

    // Reports `message` at this reader's path.
    void Problem(std::string message) const;
    // Reports that the value is not of the form `expected`: "expected <expected>".
    void Expected(std::string_view expected) const;
    // True at an object (or an array); reports "expected an object" ("an array") otherwise.
    bool ExpectObject() const;
    bool ExpectArray() const;

    // [SECTION] The value itself

    bool Value(bool& out) const;
    bool Value(std::string& out) const;
    // An integer in [min, max]; a number written with a zero fraction ("15.0") is one too.
    bool Value(int& out) const;
    bool Value(int& out, int min, int max) const;
    // A number whose nearest float is finite.
    bool Value(float& out) const;
    bool Value(Vec3& out) const;  // [x, y, z]
    // An enumeration by its number, 0 .. EnumCount(E) - 1.
    template <DataEnum E>
    bool Value(E& out) const {
        int number = 0;
        if (!EnumNumber(number, EnumCount(E{}), EnumTypeName(E{}))) return false;
        out = static_cast<E>(number);
        return true;
    }
    // An object, member by member through the record's ReadFields; false when any member
    // reported a problem (the members that read are set all the same).
    template <FieldRecord T>
    bool Value(T& out) const {
        if (!ExpectObject()) return false;
        int before = sink_->count();
        ReadFields(*this, out);
        return sink_->count() == before;
    }
    // An array: `out` becomes its entries, each read into a T{} (an entry that does not read
    // stays T{} and is reported); false when any entry reported a problem.
    template <class T>
    bool Value(std::vector<T>& out) const {
        if (!ExpectArray()) return false;
        int before = sink_->count();
        size_t count = size();
        out.clear();
        out.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            T entry{};
            Entry(i).Value(entry);
            out.push_back(std::move(entry));
        }
        return sink_->count() == before;
    }
    // A string naming one entry of `names`; else "expected \"a\", \"b\" or \"c\"".
    template <class T, size_t N>
    bool ValueNamed(T& out, const NamedValue<T> (&names)[N]) const {
        std::array<std::string_view, N> list;
        for (size_t i = 0; i < N; ++i)
            list[i] = names[i].name;
        int found = NameIndex(list);
        if (found < 0) return false;
        out = names[size_t(found)].value;
        return true;
    }
    // An array of `minCount` to out.size() numbers, each read as Value(float&), into the front
    // of `out`: all of them or none. The count read, or 0 after reporting "expected <shape>"
    // ("[r, g, b] or [r, g, b, a]") or the entry out of float range.
    size_t ValueNumbers(std::span<float> out, size_t minCount, std::string_view shape) const;

    // [SECTION] Members of an object

    template <class T>
    bool Field(std::string_view key, T& out) const {
        return !Has(key) || Member(key).Value(out);
    }
    bool Field(std::string_view key, int& out, int min, int max) const;
    template <class T, size_t N>
    bool FieldNamed(std::string_view key, T& out, const NamedValue<T> (&names)[N]) const {
        return !Has(key) || Member(key).ValueNamed(out, names);
    }
    // ValueNumbers of the member; 0 when it is absent too.
    size_t FieldNumbers(std::string_view key, std::span<float> out, size_t minCount,
                        std::string_view shape) const;
    // As Field, but an absent member is a problem too: "missing".
    template <class T>
    bool FieldRequired(std::string_view key, T& out) const {
        if (Has(key)) return Member(key).Value(out);
        Member(key).Problem("missing");
        return false;
    }

  private:
    FieldReader(const nlohmann::json* value, FieldSink* sink, std::string path);
    void Report(std::string message, std::string expected) const;
    bool EnumNumber(int& out, int count, std::string_view name) const;
    int NameIndex(std::span<const std::string_view> names) const;

    const nlohmann::json* value_;
    FieldSink* sink_;
    std::string path_;
};

}  // namespace engine
