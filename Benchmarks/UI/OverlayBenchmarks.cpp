// One frame of the recording overlay, as its 30-frames-a-second timer draws it: the capsule with its
// shadow, the moving waveform or the shimmer, and two lines of partial text cut to fit.

#include "OrvaneCore/UI/Overlay/RecordingOverlayPanel.hpp"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace orvane {
namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "OverlayBenchmarks";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

const char* const partial =
    "so the plan for today is to wire the tray menu into the root store and then run the whole dictation end "
    "to end on the private desktop with a spoken sentence";

void frame(benchmark::State& state, const DictationFeature::Phase& phase)
{
    app();
    RecordingOverlayPanel panel;
    panel.setContent(RecordingOverlay::content(phase, std::nullopt));
    panel.resize(panel.sizeHint());
    QImage target(panel.size(), QImage::Format_ARGB32_Premultiplied);
    double time = 1000;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        panel.paintFrame(painter, time);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
        time += 1.0 / 30;
    }
}

void BM_OverlayFrameListening(benchmark::State& state) { frame(state, DictationFeature::Phase::listening(partial)); }
void BM_OverlayFrameCleaning(benchmark::State& state) { frame(state, DictationFeature::Phase::cleaning(partial)); }

// A new partial transcript: the text is cut to fit and shaped again, then one frame is drawn.
void BM_OverlayNewPartial(benchmark::State& state)
{
    app();
    RecordingOverlayPanel panel;
    const std::string texts[] = {partial, std::string(partial) + " and more"};
    QImage target(600, 120, QImage::Format_ARGB32_Premultiplied);
    std::size_t i = 0;
    for (auto _ : state) {
        panel.setContent(RecordingOverlay::content(DictationFeature::Phase::listening(texts[i++ % 2]), std::nullopt));
        benchmark::DoNotOptimize(panel.sizeHint());
        QPainter painter(&target);
        panel.paintFrame(painter, 1000);
    }
}

BENCHMARK(BM_OverlayNewPartial)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OverlayFrameListening)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OverlayFrameCleaning)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace orvane
