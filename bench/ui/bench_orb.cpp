// The thinking orb draws every display frame: one frame must leave most of a 16 ms frame free, even with a
// few glyphs on screen.
#include "ui/orb.h"

#ifdef TANDRY_BENCH_ORB_PAINT
#include "orbitem.h"

#include <QImage>
#include <QPainter>
#endif

#include <benchmark/benchmark.h>

using namespace tandry;

namespace {

const char* const kStates[] = {"working", "searching", "solving", "listening", "composing", "shaping"};

// Arguments: state index, glyph size in points.
void stateAndSizeArgs(benchmark::internal::Benchmark* b) {
    for (int state = 0; state < 6; ++state)
        for (int size : {20, 64})
            b->Args({state, size});
}

// The geometry of one frame: every dot of the mode, projected, sorted and turned into grey levels.
void BM_OrbFrameGeometry(benchmark::State& state) {
    const QString name = QString::fromLatin1(kStates[state.range(0)]);
    const double size = double(state.range(1));
    const OrbPreset& preset = resolvePreset(name, int(size));
    const double rMin = preset.opts.count("rMin") ? preset.opts.at("rMin") : 0.3;
    double t = 0;
    std::size_t dots = 0;
    for (auto _ : state) {
        const auto painted = paintDots(drawOrbMode(preset.mode, size, t, preset.opts), false, rMin);
        dots = painted.size();
        benchmark::DoNotOptimize(painted.data());
        t += 1.0 / 60 * preset.speed;
    }
    state.SetLabel(name.toStdString());
    state.counters["dots"] = double(dots);
}
BENCHMARK(BM_OrbFrameGeometry)->Apply(stateAndSizeArgs);

void BM_ResolvePresetCached(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(&resolvePreset(QStringLiteral("searching"), 64));
}
BENCHMARK(BM_ResolvePresetCached);

#ifdef TANDRY_BENCH_ORB_PAINT
// A whole frame as the item draws it on a canvas of twice the glyph's size (the densest it gets).
void BM_OrbFramePainted(benchmark::State& state) {
    const QString name = QString::fromLatin1(kStates[state.range(0)]);
    const double size = double(state.range(1));
    const OrbPreset& preset = resolvePreset(name, int(size));
    const double rMin = preset.opts.count("rMin") ? preset.opts.at("rMin") : 0.3;
    const int pixels = orbCanvasPixels(size, 2);
    QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.scale(pixels / size, pixels / size);
        paintOrbDots(painter, paintDots(drawOrbMode(preset.mode, size, t, preset.opts), true, rMin));
        t += 1.0 / 60 * preset.speed;
    }
    state.SetLabel(name.toStdString());
}
BENCHMARK(BM_OrbFramePainted)->Apply(stateAndSizeArgs);
#endif

} // namespace
