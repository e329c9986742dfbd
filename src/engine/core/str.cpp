/*
 * Writes floating-point numbers as the shortest decimal text that parses back to the same value,
 * appending to the caller's string. Both AppendFloat overloads go through AppendShortest, which
 * uses std::to_chars where the library has it and AppendFloatPortable elsewhere. The portable path
 * finds its digits by trial with printf and strtof or strtod, then lays them out itself.
 */
#include "engine/core/str.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

// strtof/strtod by the float type.
template <class Float>
Float ReadBack(const char* text) {
    // Parsing at the target width rounds once; a float read through strtod and then narrowed could
    // round twice.
    if constexpr (std::is_same_v<Float, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

template <class Float>
void AppendShortest(std::string& out, Float v) {
#if defined(__cpp_lib_to_chars)
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
#else
    AppendFloatPortable(out, v);
#endif
}

}  // namespace

template <class Float>
void AppendFloatPortable(std::string& out, Float v) {
    // NaN and infinity must leave here: printf writes them without an exponent, and the mantissa
    // scan below stops only at an 'e'.
    if (std::isnan(v)) {
        out.append(std::signbit(v) ? "-nan" : "nan");
        return;
    }
    if (std::isinf(v)) {
        out.append(v < 0 ? "-inf" : "inf");
        return;
    }
    // signbit also catches negative zero, which comes out as "-0".
    if (std::signbit(v)) out.push_back('-');
    v = std::fabs(v);
    if (v == 0) {
        out.push_back('0');
        return;
    }
    // The fewest significant digits that read back as `v`, in scientific form "d.ddde+XX".
    char sci[64];
    // max_digits10 digits always read back exactly, so the loop ends with a usable `sci`; 0.1f
    // already stops at one digit, "1e-01".
    for (int digits = 1; digits <= std::numeric_limits<Float>::max_digits10; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(v));
        if (ReadBack<Float>(sci) == v) break;
    }
    std::string mantissa;
    const char* p = sci;
    for (; *p != 'e'; ++p)
        if (*p != '.') mantissa.push_back(*p);
    const int exponent = std::atoi(p + 1);
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    const int n = static_cast<int>(mantissa.size());

    // Plain or scientific notation, whichever is shorter, plain on a tie.
    const int absExp = exponent < 0 ? -exponent : exponent;
    // For 1e4 both lengths are 5, so it stays "10000"; 1e5 needs 6 plain against 5 and becomes
    // "1e+05".
    const int sciLength = n + (n > 1 ? 1 : 0) + 2 + (absExp < 100 ? 2 : 3);
    const int plainLength =
        exponent >= 0 ? (n <= exponent + 1 ? exponent + 1 : n + 1) : 2 + (-exponent - 1) + n;
    if (plainLength <= sciLength) {
        if (exponent >= 0) {
            const int whole = exponent + 1;
            if (n <= whole) {
                // A whole number is written with its exact digits, as printf's %f does.
                char plain[400];
                // Padding the mantissa with zeros would be wrong here: 134217728.0f has the
                // shortest digits 13421773, which would give 134217730.
                std::snprintf(plain, sizeof plain, "%.0f", static_cast<double>(v));
                out.append(plain);
            } else {
                out.append(mantissa, 0, static_cast<size_t>(whole));
                out.push_back('.');
                out.append(mantissa, static_cast<size_t>(whole));
            }
        } else {
            // An exponent of -2 puts one zero after the point: 0.05.
            out.append("0.").append(static_cast<size_t>(-exponent - 1), '0').append(mantissa);
        }
        return;
    }
    out.push_back(mantissa[0]);
    if (n > 1) {
        out.push_back('.');
        out.append(mantissa, 1);
    }
    char expText[16];
    std::snprintf(expText, sizeof expText, "e%c%02d", exponent < 0 ? '-' : '+', absExp);
    out.append(expText);
}

template void AppendFloatPortable(std::string& out, float v);
template void AppendFloatPortable(std::string& out, double v);

void AppendFloat(std::string& out, float v) {
    AppendShortest(out, v);
}

void AppendFloat(std::string& out, double v) {
    AppendShortest(out, v);
}

}  // namespace engine
