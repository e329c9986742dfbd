// The ease table. Each family is written once, as its In curve; Out and InOut are built from
// it, so the three always agree.
#include <cmath>
#include <iterator>

#include "engine/tween/tween.h"

namespace engine {
namespace {

using EaseFn = float (*)(float);

// clang-format off
float Linear(float t) { return t; }
float InSine(float t) { return 1 - std::cos(t * kPi / 2); }
float InQuad(float t) { return t * t; }
float InCubic(float t) { return t * t * t; }
float InQuart(float t) { return t * t * t * t; }
float InQuint(float t) { return t * t * t * t * t; }
float InExpo(float t) { return std::exp2(10 * t - 10); }
float InCirc(float t) { return 1 - std::sqrt(1 - t * t); }
// clang-format on

float InBack(float t) {
    constexpr float kOvershoot = 1.70158f;
    return (kOvershoot + 1) * t * t * t - kOvershoot * t * t;
}
float InElastic(float t) {
    return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * (2 * kPi / 3));
}
// Bounce is naturally described landing: four parabolas, each a quarter as high.
float OutBounceCurve(float t) {
    constexpr float kHeight = 7.5625f, kSpan = 2.75f;
    if (t < 1 / kSpan) return kHeight * t * t;
    if (t < 2 / kSpan) {
        t -= 1.5f / kSpan;
        return kHeight * t * t + 0.75f;
    }
    if (t < 2.5f / kSpan) {
        t -= 2.25f / kSpan;
        return kHeight * t * t + 0.9375f;
    }
    t -= 2.625f / kSpan;
    return kHeight * t * t + 0.984375f;
}
float InBounce(float t) {
    return 1 - OutBounceCurve(1 - t);
}

template <EaseFn In>
float Out(float t) {
    return 1 - In(1 - t);
}
template <EaseFn In>
float InOut(float t) {
    return t < 0.5f ? In(2 * t) / 2 : 1 - In(2 - 2 * t) / 2;
}

// In the order of enum class Ease.
// clang-format off
constexpr EaseFn kEases[] = {
    Linear,
    InSine,    Out<InSine>,    InOut<InSine>,
    InQuad,    Out<InQuad>,    InOut<InQuad>,
    InCubic,   Out<InCubic>,   InOut<InCubic>,
    InQuart,   Out<InQuart>,   InOut<InQuart>,
    InQuint,   Out<InQuint>,   InOut<InQuint>,
    InExpo,    Out<InExpo>,    InOut<InExpo>,
    InCirc,    Out<InCirc>,    InOut<InCirc>,
    InBack,    Out<InBack>,    InOut<InBack>,
    InElastic, Out<InElastic>, InOut<InElastic>,
    InBounce,  Out<InBounce>,  InOut<InBounce>,
};
// clang-format on
static_assert(std::size(kEases) == static_cast<size_t>(Ease::InOutBounce) + 1,
              "kEases needs one function per Ease, in order");

}  // namespace

// The ends are pinned: some formulas miss 0 or 1 by a rounding error (Expo never gets there),
// and a finished tween must sit on its end value exactly.
float Evaluate(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return kEases[static_cast<int>(ease)](t);
}

}  // namespace engine
