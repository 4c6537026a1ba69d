// Cost of stepping the tweens of a busy screen (pages popping, coins appearing, pulses) and of
// the churn of short delayed calls that come and go every frame.
#include <benchmark/benchmark.h>

#include "Platform/Engine/Math.h"
#include "Platform/TemplateCore/Tween.h"
#include "Platform/TemplateCore/TweenManager.h"

namespace {

using namespace Platform::TemplateCore;
using Platform::Engine::Vector3;

void BM_TweenUpdate(benchmark::State& state) {
    TweenManager manager;
    const int count = static_cast<int>(state.range(0));
    std::vector<Vector3> scales(static_cast<std::size_t>(count), Vector3::One());
    for (int i = 0; i < count; ++i) {
        Vector3* s = &scales[static_cast<std::size_t>(i)];
        Tween::DoPingPongScale([s](Vector3 v) { *s = v; }, Vector3::One(), {1.05f, 1.05f, 1.05f}, 0.45f, 0.45f,
                               Ease::Type::QuadIn, Ease::Type::QuadOut);
    }
    for (auto _ : state) {
        manager.Update(1.0f / 60, 1.0f / 60);
        benchmark::DoNotOptimize(scales.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenUpdate)->Arg(100)->Arg(1000);

void BM_DelayedCallChurn(benchmark::State& state) {
    TweenManager manager;
    int fired = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) Tween::DelayedCall(0.01f, [&fired] { ++fired; });
        manager.Update(1.0f / 60, 1.0f / 60);
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_DelayedCallChurn);

}  // namespace
