// Press to answer on the main window's skinned face: how long after a left press on an image
// button or an image menu title its command starts, with the interface sounds played through
// the real sound service (SDL) as the program plays them. The commands themselves are left
// out: each hit area's command is replaced by a note of the time, and each menu's popup by a
// note of when it would have opened. Run under the offscreen platform; SDL_AUDIODRIVER picks
// the sound driver (dummy when there is no sound card).
//
//   SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen build/tests/press_bench
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/harness.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/application.hpp"
#include "ui/mainwindow/imagebutton.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/sdlsound.hpp"
#include "ui/platform/text.hpp"

#include <QApplication>
#include <QtTest>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// The program's windows over the real sound service, the interface sounds those it ships.
struct Face {
    yp::test::Harness h;
    yp::SdlSound sound;
    std::unique_ptr<yp::AppContext> ctx;
    std::unique_ptr<yp::Application> app;
    yp::Tmainform* main = nullptr;

    Face() {
        ctx = std::make_unique<yp::AppContext>(h.dialogs, sound, h.memoryRegistry, h.shell,
                                               yp::fromPath(h.dir.file("yowlpad")));
        ctx->onTerminate = [] {};
        ctx->activationName = yp::test::uniqueActivationName();
        ctx->interfaceSounds().setFolderFromProgramFolder(YOWLPAD_SOURCE_DIR "/resources");
        app = std::make_unique<yp::Application>(*ctx, false);
        main = app->window<yp::Tmainform>();
        main->setDirectoryKnown(true);
        main->show();
    }
};

// Made once the application is, gone before it.
std::unique_ptr<Face> theFace;
Face& face() { return *theFace; }

const char* const kHitAreas[] = {"import", "extract", "instpatch", "createpatch", "exitbut", "open",
                                 "filemenu", "actionmenu", "viewmenu", "optionsmenu", "helpmenu"};

// Press to the command's start, and press to the button being ready for the next press (the
// release handled, its sound started).
void pressToAnswer(benchmark::State& state, bool untilReady) {
    Face& f = face();
    const char* name = kHitAreas[state.range(0)];
    auto* area = yp::test::control<yp::ImageButton>(*f.main, name);
    Clock::time_point answered;
    const auto command = area->onClick;
    area->onClick = [&answered] { answered = Clock::now(); };
    // A menu title's command would pop its menu up: the hook notes the moment instead.
    f.main->setPopupHook([&answered](QMenu*, const QPoint&) { answered = Clock::now(); });
    const bool menu = QString::fromLatin1(name).endsWith(QLatin1String("menu"));
    if (menu) area->onClick = command;
    const QPoint centre = area->rect().center();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        QTest::mousePress(area, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(area, Qt::LeftButton, {}, centre);
        const Clock::time_point end = untilReady ? Clock::now() : answered;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Presses far apart, as a user's are: the last sound has ended.
        QTest::qWait(150);
    }
    area->onClick = command;
    f.main->setPopupHook({});
    state.SetLabel(name);
}

void BM_PressToCommand(benchmark::State& state) { pressToAnswer(state, false); }
void BM_PressToReady(benchmark::State& state) { pressToAnswer(state, true); }

BENCHMARK(BM_PressToCommand)->DenseRange(0, 10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PressToReady)->DenseRange(0, 10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    theFace = std::make_unique<Face>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theFace.reset();
    return 0;
}
