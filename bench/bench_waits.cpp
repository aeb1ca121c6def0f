// A wait on the instrument as the user sees it: a read the instrument does
// not answer, under the progress window the editors put around it. The
// figures are when the window shows after the request (the show delay is
// 500 ms) and how long the wait goes on after a click on Cancel, made 100 ms
// after the window showed; the wait itself would last 3000 ms.
#include "BenchMain.h"
#include "BulkDump.h"
#include "ProgressDlg.h"
#include "ProgressWindows.h"
#include "TestBus.h"
#include "VeskRig.h"
#include "VirtualMidiBus.h"

#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int ReadTimeoutMs = 3000;
constexpr int ClickAfterShownMs = 100;

void BM_SilentReadCancelled(benchmark::State& state)
{
    VirtualMidiBus* bus = testBus();
    if (!bus) {
        state.SkipWithError("no virtual bus");
        return;
    }
    resetVeskTest();
    VeskRig rig(*bus);
    // The instrument keeps silent.
    rig.instrument.setBulkScript([](unsigned int) { return QList<QByteArray>(); });
    std::vector<double> shown, afterClick, total;
    for (auto _ : state) {
        QElapsedTimer clock;
        double shownAt = -1, clickedAt = -1;
        // What the user does, seen from the events the wait lets run.
        QTimer watcher;
        watcher.setInterval(1);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            QWidget* window = shownProgress();
            if (window && shownAt < 0)
                shownAt = now;
            if (window && clickedAt < 0 && now - shownAt >= ClickAfterShownMs && pressCancel(window))
                clickedAt = now;
        });
        watcher.start();
        BulkDump dump;
        {
            ProgressDlg progress(nullptr, QStringLiteral("Receive"), 2, 0,
                                 ProgressDlg::Cancelable | ProgressDlg::Delayed);
            progress.message(QStringLiteral("Receiving edit buffer..."));
            clock.start();
            rig.device.syncEditBufferRequest(0, dump, ReadTimeoutMs);
        }
        const double endedAt = double(clock.nsecsElapsed()) / 1e6;
        watcher.stop();
        if (shownAt < 0 || clickedAt < 0 || MidiDevice::lastSyncOutcome() != MidiDevice::SyncCanceled) {
            const std::string why = "the window did not show, or Cancel did not end the wait: shown at " +
                                    std::to_string(shownAt) + " ms, clicked at " + std::to_string(clickedAt) +
                                    " ms, ended at " + std::to_string(endedAt) + " ms, outcome " +
                                    std::to_string(int(MidiDevice::lastSyncOutcome()));
            state.SkipWithError(why.c_str());
            return;
        }
        shown.push_back(shownAt);
        afterClick.push_back(endedAt - clickedAt);
        total.push_back(endedAt);
    }
    state.counters["window_shown_ms"] = MedianOf(shown);
    state.counters["cancel_to_end_ms"] = MedianOf(afterClick);
    state.counters["wait_ms"] = MedianOf(total);
}
BENCHMARK(BM_SilentReadCancelled)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchMain<QApplication>(argc, argv);
}
