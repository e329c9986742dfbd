#include "engine/core/str.h"

#include <charconv>

namespace engine {

namespace {

template <class Float>
void AppendShortest(std::string& out, Float v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

}  // namespace

void AppendFloat(std::string& out, float v) {
    AppendShortest(out, v);
}

void AppendFloat(std::string& out, double v) {
    AppendShortest(out, v);
}

}  // namespace engine
