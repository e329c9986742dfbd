// engine::Str joins strings and numbers into one std::string without iostreams:
// Str("map ", 3, " of ", 5.5f) == "map 3 of 5.5".
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// Appends the shortest text that reads back as exactly `v` (5.5f: "5.5", 1e20: "1e+20"). The
// one place the engine turns floating-point numbers into text, so that a standard library
// without floating-point to_chars needs a replacement here only.
void AppendFloat(std::string& out, float v);
void AppendFloat(std::string& out, double v);
// The same text found without floating-point std::to_chars, from printf's digits: what
// AppendFloat uses where the standard library lacks it (the browser build's). For float and
// double.
template <class Float>
void AppendFloatPortable(std::string& out, Float v);

namespace detail {
inline void AppendOne(std::string& out, std::string_view s) {
    out.append(s);
}
inline void AppendOne(std::string& out, const char* s) {
    out.append(s ? s : "(null)");
}
inline void AppendOne(std::string& out, const std::string& s) {
    out.append(s);
}
inline void AppendOne(std::string& out, char c) {
    out.push_back(c);
}
inline void AppendOne(std::string& out, bool b) {
    out.append(b ? "true" : "false");
}
template <class T>
requires std::is_integral_v<T>
void AppendOne(std::string& out, T v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}
template <class T>
requires std::is_floating_point_v<T>
void AppendOne(std::string& out, T v) {
    AppendFloat(out, v);
}
template <class T>
requires std::is_enum_v<T>
void AppendOne(std::string& out, T v) {
    AppendOne(out, static_cast<std::underlying_type_t<T>>(v));
}
}  // namespace detail

template <class... A>
std::string Str(const A&... a) {
    std::string out;
    (detail::AppendOne(out, a), ...);
    return out;
}

}  // namespace engine
