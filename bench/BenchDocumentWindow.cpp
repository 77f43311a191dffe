// F5 on the main window to the document window shown and exposed, on the sample database: the template
// loaded from the resource, composed, rendered, paged, and the first sheets painted.
#include "GuiBenchmarkMain.h"
#include "data/TDMMain.h"
#include "documents/TWord.h"
#include "support/ProgramFixture.h"
#include "wizard/TWinMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

void BM_F5ToDocumentWindow(benchmark::State& state)
{
    ProgramFixture program;
    program.writeFirstRunData(QStringLiteral("True"));
    program.set("DBUpdate", "Version", "261217");
    TDMMain dm;
    if (!dm.OpenDatabase(QStringLiteral("db/esempio.fdb"))) {
        state.SkipWithError("the sample database did not open");
        return;
    }
    TWinMain main(dm);
    main.show();
    if (!QTest::qWaitForWindowActive(&main)) {
        state.SkipWithError("the main window did not appear");
        return;
    }
    QCoreApplication::processEvents();

    for (auto _ : state) {
        // The closed document window leaves no active window behind; a shortcut needs one.
        main.activateWindow();
        if (!QTest::qWaitForWindowActive(&main)) {
            state.SkipWithError("the main window is not active");
            break;
        }
        QElapsedTimer clock;
        qint64 shown = -1;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* word = qobject_cast<TWord*>(QApplication::activeModalWidget());
            if (!word || !word->windowHandle() || !word->windowHandle()->isExposed())
                return;
            // The first paint of the sheets belongs to "shown".
            word->repaint();
            shown = clock.nsecsElapsed();
            poll.stop();
            word->reject();
        });
        poll.start();
        clock.start();
        QTest::keyClick(&main, Qt::Key_F5);
        if (shown < 0) {
            state.SkipWithError("the document window did not appear");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::nanoseconds(shown)).count());
    }
}
BENCHMARK(BM_F5ToDocumentWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks<QApplication>(argc, argv);
}
