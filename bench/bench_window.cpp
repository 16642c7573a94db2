// The recolouring pass inside the window (offscreen, with the window's real event dispatch)
// beside the same pass with a host that never dispatches, and the time from a stop click to the
// end of the pass. Prints the ratio and the answer time.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "app/qt_platform.h"
#include "app/window_controls.h"
#include "recolour/recolour_pass.h"
#include "timing_reporter.h"

namespace {

using namespace tinct;

constexpr int kSide = 2048;

// An 8-bit image whose pixels walk every palette entry, so that each ramp shade occurs.
const TBitmap& Sample() {
  static const TBitmap& image = *[] {
    auto* owned = new TBitmap;  // lives as long as the program
    TBitmap& b = *owned;
    b.SetPixelFormat(pf8bit);
    b.SetWidth(kSide);
    b.SetHeight(kSide);
    std::vector<TPaletteEntry> entries;
    for (int e = 0; e < 256; ++e)
      entries.push_back({uint8_t(e), uint8_t(e * 3), uint8_t(e * 5), 0});
    b.SetPalette(CreatePalette(entries));
    for (int y = 0; y < kSide; ++y) {
      uint8_t* row = b.ScanLine(y);
      for (int x = 0; x < kSide; ++x) row[x] = uint8_t(x + y);
    }
    return owned;
  }();
  return image;
}

class TNoDialogs : public TFileDialogs {
 public:
  std::optional<std::string> Execute(const TDialogSpec&) override { return std::nullopt; }
  std::optional<TColor> ChooseColour(TColor) override { return std::nullopt; }
};
class TSilentMessages : public TMessageBoxes {
 public:
  void ShowMessage(const std::string&) override {}
};

// A host with nothing to show and nothing to dispatch: the pass's own cost.
class TBareHost : public TCustomRecolourHost {
 public:
  int SourceColour() override { return 0; }
  int TargetColour() override { return 4; }
  void PassCompleted(const TBitmap& result) override { benchmark::DoNotOptimize(&result); }
};

using SampleFn = const TBitmap& (*)();

void BM_PassAlone(benchmark::State& state, SampleFn sample) {
  TBareHost host;
  TPaletteTable table{};
  TRecolourPass pass(host, table);
  for (auto _ : state) pass.Run(sample());
}

// A 24-bit image twice as wide and high, its neighbouring pixels of different colours: the slow
// kind of pass, long enough to be stopped.
const TBitmap& DirectSample() {
  static const TBitmap& image = *[] {
    auto* owned = new TBitmap;  // lives as long as the program
    owned->SetPixelFormat(pf24bit);
    owned->SetWidth(2 * kSide);
    owned->SetHeight(2 * kSide);
    for (int y = 0; y < 2 * kSide; ++y) {
      uint8_t* row = owned->ScanLine(y);
      for (int i = 0; i < 6 * kSide; ++i) row[i] = uint8_t(i * 13 + y);
    }
    return owned;
  }();
  return image;
}

template <typename Form = TfrmMain>
struct TBenchWindow {
  TNoDialogs dialogs;
  TSilentMessages messages;
  TQtEventDispatch events;
  Form form{TPlatform{dialogs, messages, events}};
  TWindowControls ui{form};
  explicit TBenchWindow(const TBitmap& image = Sample()) {
    ui.imgBefore->Picture().Bitmap().Assign(&image);
    ui.cmbBefore->setCurrentIndex(0);
    ui.cmbAfter->setCurrentIndex(4);
    form.show();
    // The views are painted once, as they are by the time a user clicks convert.
    QCoreApplication::processEvents();
  }
};

void BM_PassInWindow(benchmark::State& state, SampleFn sample) {
  TBenchWindow<> window(sample());
  for (auto _ : state) window.form.btnChangeClick();
}

// The window as host, with its real dispatch, wait panel, progress and stop label, but the
// finished result only kept: what the window adds to the pass itself, without the result view.
class TUndisplayedWindow : public TfrmMain {
 public:
  using TfrmMain::TfrmMain;
  void PassCompleted(const TBitmap& result) override { benchmark::DoNotOptimize(&result); }
};

void BM_PassWithWindowHost(benchmark::State& state, SampleFn sample) {
  TBenchWindow<TUndisplayedWindow> window(sample());
  TPaletteTable table{};
  TRecolourPass pass(window.form, table);
  for (auto _ : state) pass.Run(sample());
}

// From a click on the stop label, queued at the first dispatch of a pass over the large
// 24-bit image, to the end of the pass; negative when the pass ended before the click.
double StopAnswerMilliseconds() {
  TBenchWindow<> window(DirectSample());
  QElapsedTimer clock;
  qint64 clickedAt = -1;
  QTimer::singleShot(0, [&] {
    clickedAt = clock.nsecsElapsed();
    // The click's signal, queued like the input event that would carry it.
    QMetaObject::invokeMethod(window.ui.lblStop, &TClickLabel::clicked, Qt::QueuedConnection);
  });
  clock.start();
  window.form.btnChangeClick();
  if (clickedAt < 0) return -1;
  return double(clock.nsecsElapsed() - clickedAt) / 1e6;
}

void BM_ShowZoomed(benchmark::State& state) {
  TBenchWindow<> window;
  TBitmap result;
  result.Assign(&Sample());
  for (auto _ : state) {
    window.form.ShowZoomed(result, 1);
    window.ui.imgAfter->Frame();
  }
}
BENCHMARK(BM_ShowZoomed)->Unit(benchmark::kMillisecond);

// Each on the short 8-bit pass and on the long 24-bit one.
BENCHMARK_CAPTURE(BM_PassAlone, 8bit, &Sample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassWithWindowHost, 8bit, &Sample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassInWindow, 8bit, &Sample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassAlone, 24bit, &DirectSample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassWithWindowHost, 24bit, &DirectSample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassInWindow, 24bit, &DirectSample)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return tinct::bench::RunAndPrintRatios(argc, argv, [](const tinct::bench::TimingReporter& t) {
    // The convert click adds the result view: a new display copy of the whole result, a fixed
    // cost per result that the short 8-bit pass shows most.
    std::printf("\nratio to the pass alone (goal: within 1.5x)  %14s %14s\n", "window as host",
                "convert click");
    std::printf("  %d x %d 8-bit %27.2fx %13.2fx\n", kSide, kSide,
                t.Ratio("BM_PassWithWindowHost/8bit", "BM_PassAlone/8bit"),
                t.Ratio("BM_PassInWindow/8bit", "BM_PassAlone/8bit"));
    std::printf("  %d x %d 24-bit %26.2fx %13.2fx\n", 2 * kSide, 2 * kSide,
                t.Ratio("BM_PassWithWindowHost/24bit", "BM_PassAlone/24bit"),
                t.Ratio("BM_PassInWindow/24bit", "BM_PassAlone/24bit"));
    std::printf("the result view's scaled copy and first paint, %d x %d: %.2f ms\n", kSide, kSide,
                t.Time("BM_ShowZoomed"));
    std::printf("stop click answered after %.1f ms (goal: within 50 ms)\n",
                StopAnswerMilliseconds());
  });
}
