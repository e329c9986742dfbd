/*
 * Reads typed values out of a parsed JSON document and reports whatever does not fit. A reader is
 * a pointer into the document, a shared sink and the path walked so far. Member and Entry step
 * down and return a new reader; the value calls check the type and range before they write.
 * Stepping to something absent still gives a usable reader, so chains need no tests and the
 * problem is reported, with its full path, once a value is asked for. A failed read leaves the
 * output untouched, so a default set beforehand survives. The document and the sink must outlive
 * their readers.
 */
#include "engine/core/json_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/str.h"

namespace engine {

namespace {

using nlohmann::json;

// What a reader at an absent member stands on: distinct from any value of a document, a null
// in the file included.
const json& Absent() {
    // Recognised by its address, so hand it on by reference or pointer only. It holds null, so
    // every type test on it fails like a wrong type.
    static const json absent;
    return absent;
}

// A value as a message quotes it; long texts are cut, a message is one line.
std::string Quote(const json& value) {
    constexpr size_t kMaxQuoted = 40;
    // The replace handler substitutes invalid UTF-8, where the default one would throw while a
    // problem is being reported.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > kMaxQuoted) text = text.substr(0, kMaxQuoted) + "...";
    return text;
}

// "a WhatIsItem", "an EffectType".
std::string WithArticle(std::string_view name) {
    bool vowel = !name.empty() && std::string_view("AEIOUaeiou").find(name[0]) != name.npos;
    return Str(vowel ? "an " : "a ", name);
}

// The integer a JSON number holds when it is a whole one, widened so that any int range can
// be checked; false for a fraction or a magnitude past any int.
bool WholeNumber(const json& value, int64_t& out) {
    constexpr double kBeyondInt = 1e10;  // far past int's range, well inside int64's
    // This test comes first because is_number_integer is true for unsigned values too.
    if (value.is_number_unsigned()) {
        // Clamped before the cast: 18446744073709551615 would otherwise turn into -1 and pass as
        // an int.
        out = static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), uint64_t(kBeyondInt)));
        return true;
    }
    if (value.is_number_integer()) {
        out = value.get<int64_t>();
        return true;
    }
    double v = value.get<double>();
    if (!std::isfinite(v) || std::trunc(v) != v) return false;
    // A huge whole number such as 1e300 becomes 1e10 and still returns true; the caller's range
    // check then refuses it. Casting it unclamped would be undefined.
    out = static_cast<int64_t>(std::clamp(v, -kBeyondInt, kBeyondInt));
    return true;
}

std::string IntegerPhrase(int min, int max) {
    if (min == std::numeric_limits<int>::min() && max == std::numeric_limits<int>::max())
        return "an integer";
    return Str("an integer from ", min, " to ", max);
}

}  // namespace

// [SECTION] FieldSink

void FieldSink::Report(const FieldProblem& problem) {
    ++count_;
    if (report_) report_(problem);
}

// [SECTION] FieldReader: where it stands

FieldReader::FieldReader(const json& root, FieldSink& sink, std::string path)
    : FieldReader(&root, &sink, std::move(path)) {}

FieldReader::FieldReader(const json* value, FieldSink* sink, std::string path)
    : value_(value), sink_(sink), path_(std::move(path)) {}

bool FieldReader::IsPresent() const {
    // Compares addresses, not values, so an explicit null in the file counts as present.
    return value_ != &Absent();
}

bool FieldReader::IsObject() const {
    return value_->is_object();
}

bool FieldReader::Has(std::string_view key) const {
    return value_->is_object() && value_->find(key) != value_->end();
}

size_t FieldReader::size() const {
    // The library's own size() gives 1 for a plain value and the member count for an object, hence
    // the array test.
    return value_->is_array() ? value_->size() : 0;
}

FieldReader FieldReader::Member(std::string_view key) const {
    const json* member = &Absent();
    if (value_->is_object()) {
        auto it = value_->find(key);
        if (it != value_->end()) member = &*it;
    }
    char separator = sink_->style() == PathStyle::Dotted ? '.' : '/';
    std::string path = path_.empty() ? std::string(key) : Str(path_, separator, key);
    return FieldReader(member, sink_, std::move(path));
}

FieldReader FieldReader::Entry(size_t index) const {
    // The bound is checked first because indexing a const array past its end is undefined.
    const json* entry = index < size() ? &(*value_)[index] : &Absent();
    std::string path;
    // Entry 2 of "items" is "items[2]" when dotted, otherwise "items/2".
    if (sink_->style() == PathStyle::Dotted)
        path = Str(path_, '[', index, ']');
    else
        path = path_.empty() ? Str(index) : Str(path_, '/', index);
    return FieldReader(entry, sink_, std::move(path));
}

void FieldReader::Report(std::string message, std::string expected) const {
    sink_->Report({path_, std::move(message), std::move(expected)});
}

void FieldReader::Problem(std::string message) const {
    Report(std::move(message), {});
}

void FieldReader::Expected(std::string_view expected) const {
    Report(Str("expected ", expected), std::string(expected));
}

bool FieldReader::ExpectObject() const {
    if (IsObject()) return true;
    Expected("an object");
    return false;
}

bool FieldReader::ExpectArray() const {
    if (value_->is_array()) return true;
    Expected("an array");
    return false;
}

// [SECTION] FieldReader: values

bool FieldReader::Value(bool& out) const {
    if (!value_->is_boolean()) {
        Expected("true or false");
        return false;
    }
    out = value_->get<bool>();
    return true;
}

bool FieldReader::Value(std::string& out) const {
    if (!value_->is_string()) {
        Expected("a string");
        return false;
    }
    out = value_->get_ref<const std::string&>();
    return true;
}

bool FieldReader::Value(int& out) const {
    return Value(out, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

bool FieldReader::Value(int& out, int min, int max) const {
    if (!value_->is_number()) {
        Expected(IntegerPhrase(min, max));
        return false;
    }
    int64_t number = 0;
    // Both bounds are inclusive. With 1 to 10, 7.0 is accepted as 7, while 2.5 and 11 are
    // reported.
    if (!WholeNumber(*value_, number) || number < min || number > max) {
        std::string phrase = Str("an integer from ", min, " to ", max);
        Report(Str("expected ", phrase, ", not ", Quote(*value_)), phrase);
        return false;
    }
    out = static_cast<int>(number);
    return true;
}

bool FieldReader::Value(float& out) const {
    if (!value_->is_number()) {
        Expected("a number");
        return false;
    }
    constexpr double kMax = std::numeric_limits<float>::max();
    // Up to half a unit past the largest float a number still rounds to it ("3.4028235e38").
    constexpr double kRoundsToMax = kMax + 0x1p103;
    double v = value_->get<double>();
    double magnitude = std::fabs(v);
    // Written as a negated "less than" so that NaN fails as well.
    if (!(magnitude < kRoundsToMax)) {
        Report(Str("expected a number within float range, not ", Quote(*value_)),
               "a number within float range");
        return false;
    }
    // Values in the narrow band past the largest float are pinned to it, keeping their sign,
    // rather than cast out of range.
    out = magnitude > kMax ? std::copysign(float(kMax), float(v)) : static_cast<float>(v);
    return true;
}

bool FieldReader::Value(Vec3& out) const {
    float xyz[3];
    if (!ValueNumbers(xyz, 3, "[x, y, z]")) return false;
    out = {xyz[0], xyz[1], xyz[2]};
    return true;
}

// Returns how many numbers were written, 0 on failure. Elements of `out` past that count keep
// their values.
size_t FieldReader::ValueNumbers(std::span<float> out, size_t minCount,
                                 std::string_view shape) const {
    size_t count = size();
    bool numbers = value_->is_array() && count >= minCount && count <= out.size();
    for (size_t i = 0; numbers && i < count; ++i)
        numbers = (*value_)[i].is_number();
    if (!numbers) {
        Expected(shape);
        return 0;
    }
    // Into a copy first: a number past float range leaves `out` as it was.
    std::vector<float> read(count);
    for (size_t i = 0; i < count; ++i) {
        // Reading through Entry puts the index of the offending number in the reported path.
        if (!Entry(i).Value(read[i])) return 0;
    }
    std::copy(read.begin(), read.end(), out.begin());
    return count;
}

bool FieldReader::EnumNumber(int& out, int count, std::string_view name) const {
    std::string phrase = Str(WithArticle(name), " (0..", count - 1, ")");
    int64_t number = 0;
    if (!value_->is_number() || !WholeNumber(*value_, number)) {
        Expected(phrase);
        return false;
    }
    // With a count of 3, the number 3 is reported as not being in (0..2).
    if (number < 0 || number >= count) {
        Report(Str(Quote(*value_), " is not ", phrase), phrase);
        return false;
    }
    out = static_cast<int>(number);
    return true;
}

int FieldReader::NameIndex(std::span<const std::string_view> names) const {
    if (value_->is_string()) {
        const std::string& name = value_->get_ref<const std::string&>();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) return static_cast<int>(i);
        }
    }
    std::string phrase;
    for (size_t i = 0; i < names.size(); ++i) {
        // Three names read as "a", "b" or "c".
        if (i > 0) phrase += i + 1 == names.size() ? " or " : ", ";
        phrase += Str('"', names[i], '"');
    }
    Expected(phrase);
    return -1;
}

// [SECTION] FieldReader: members

bool FieldReader::Field(std::string_view key, int& out, int min, int max) const {
    // An absent key is success and leaves `out` alone; a key holding null is read, and reported.
    return !Has(key) || Member(key).Value(out, min, max);
}

size_t FieldReader::FieldNumbers(std::string_view key, std::span<float> out, size_t minCount,
                                 std::string_view shape) const {
    // 0 means either absent or malformed; only the second is reported.
    return Has(key) ? Member(key).ValueNumbers(out, minCount, shape) : 0;
}

}  // namespace engine
