// The poster canvas on an A0 poster: 1,500 tiles over a 2400 × 1697 canvas, a 2400-pixel preview and
// 1000-pixel tile photos. Measured on the GUI thread, drawing the canvas's region into an image
// offscreen: one hit test; one hover move; a frame of a 1440 × 900 viewport at magnification 1, 2.5
// and 6 at device ratio 1 and 2 with the tiles decoded (warm), with none decoded (cold: the frame's own
// time, and the time until every tile in view is sharp) and after a step of a zoom from there; a pan
// step; a new layout and preview arriving. Counters: the sharp tiles' bytes against their budget, the
// bytes of the poster's pictures, the decodes started, the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/studio/canvas/fitting_scroll_view.h"
#include "app/studio/canvas/poster_canvas.h"
#include "app/studio/canvas/poster_canvas_view.h"
#include "app/studio/canvas/sharp_tiles.h"
#include "bench/peak_memory.h"
#include "tests/support/test_files.h"

namespace {

using namespace rirazovar;

constexpr int columns = 50;
constexpr int rows = 30;  // 1,500 tiles
constexpr int distinctPhotos = 12;
const QSize viewport(1440, 900);

// The project folder with one 1000-pixel tile photo per id (a few distinct pictures, linked many times).
struct Project {
    testing::TemporaryFolder folder;
    ProjectStore store{folder.path()};
    std::vector<PosterCanvas::Tile> tiles;
    QImage preview;

    Project()
    {
        const auto tileFolder = store.data() / "tiles";
        std::filesystem::create_directories(tileFolder);
        std::mt19937 random(7);
        for (int photo = 0; photo < distinctPhotos; ++photo) {
            QImage picture(1000, 1000, QImage::Format_RGB32);
            for (int y = 0; y < picture.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
                for (int x = 0; x < picture.width(); ++x)
                    line[x] = qRgb((x * 255 / 1000 + photo * 20) % 256, (y * 255 / 1000) % 256,
                                   static_cast<int>(random() % 64) + photo * 10);
            }
            picture.save(QString::fromStdString((tileFolder / ("d" + std::to_string(photo) + ".jpg")).string()),
                         "JPEG", 90);
        }
        const double width = 2400.0 / columns;
        const double height = 1697.0 / rows;
        for (int index = 0; index < columns * rows; ++index) {
            const std::string id = "photo-" + std::to_string(index);
            std::filesystem::create_hard_link(tileFolder / ("d" + std::to_string(index % distinctPhotos) + ".jpg"),
                                              tileFolder / (id + ".jpg"));
            tiles.push_back({id, QRectF((index % columns) * width, (index / columns) * height, width, height),
                             QStringLiteral("Photo %1").arg(index + 1), index % 17 != 0});
        }
        preview = QImage(2400, 1697, QImage::Format_RGB32);
        QPainter painter(&preview);
        for (int index = 0; index < columns * rows; ++index)
            painter.fillRect(tiles[static_cast<std::size_t>(index)].rect,
                             QColor::fromHsv(index * 37 % 360, 180, 200));
    }
};

Project& project()
{
    static Project made;
    return made;
}

// A canvas showing the project in a viewport of 1440 × 900 points, at a magnification, centred.
struct Shown {
    std::unique_ptr<FittingScrollView> scroll = std::make_unique<FittingScrollView>();
    PosterCanvas inputs;

    explicit Shown(double magnification)
    {
        inputs.tiles = project().tiles;
        inputs.image = project().preview;
        inputs.tileFolder = project().store;
        inputs.selected = 700;
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->resize(viewport);
        scroll->show();
        inputs.update(*scroll);
        scroll->setMagnification(magnification, canvas().bounds().center());
    }
    PosterCanvasView& canvas() const { return scroll->canvas(); }
};

// Draws the canvas's region (all of it, or a part) into an image at a device ratio.
void frame(PosterCanvasView& canvas, QImage& target, const QRegion& region = {})
{
    canvas.render(&target, QPoint(), region.isEmpty() ? QRegion(canvas.rect()) : region, QWidget::DrawChildren);
}

// The image a frame is drawn into, its memory touched once already, as a window's backing store is.
QImage targetImage(double ratio)
{
    QImage image((QSizeF(viewport) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// Every decode and every picture made off the GUI thread has ended and been taken in. What the workers
// send back is taken in as it comes, as the event loop would; only that: a full turn of the event loop
// would let the window paint itself too.
void settle(PosterCanvasView& canvas)
{
    const auto busy = [&canvas] {
        return canvas.sharpTiles().decoding() > 0 || canvas.sharpTiles().waiting() > 0 || canvas.posterPictures().busy();
    };
    for (QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); busy();
         QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall))
        QThread::usleep(200);
}

void report(benchmark::State& state, const PosterCanvasView& canvas)
{
    state.counters["tile_MB"] = static_cast<double>(canvas.sharpTiles().bytes()) / (1024 * 1024);
    state.counters["budget_MB"] = static_cast<double>(canvas.sharpTiles().budget()) / (1024 * 1024);
    state.counters["pictures_MB"] = static_cast<double>(canvas.posterPictures().bytes()) / (1024 * 1024);
    state.counters["decodes"] = static_cast<double>(canvas.sharpTiles().decodesStarted());
    state.counters["peak_MB"] = bench::peakMemoryKilobytes() / 1024;
}

void hitTest(benchmark::State& state)
{
    Shown shown(1);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(0, shown.canvas().fittedSize().width());
    std::uniform_real_distribution<double> y(0, shown.canvas().fittedSize().height());
    std::vector<QPointF> points;
    for (int index = 0; index < 4096; ++index)
        points.emplace_back(x(random), y(random));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shown.canvas().tileIndex(points[next]));
        next = (next + 1) & 4095;
    }
}
BENCHMARK(hitTest)->Name("canvas/hit test")->Unit(benchmark::kNanosecond);

void hoverMove(benchmark::State& state)
{
    Shown shown(2.5);
    PosterCanvasView& canvas = shown.canvas();
    // Hover follows the pointer in the active window only.
    shown.scroll->activateWindow();
    for (int turn = 0; turn < 10 && !canvas.isActiveWindow(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QPointF a = canvas.widgetRect(canvas.viewRect(710)).center();
    const QPointF b = canvas.widgetRect(canvas.viewRect(711)).center();
    bool onA = false;
    for (auto _ : state) {
        onA = !onA;
        const QPointF at = onA ? a : b;
        QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &move);
    }
    state.counters["hovered"] = canvas.hovered() ? static_cast<double>(*canvas.hovered()) : -1;
}
BENCHMARK(hoverMove)->Name("canvas/hover move")->Unit(benchmark::kMicrosecond);

// A frame with every tile in view decoded and the picture of the fitted poster made.
void warmFrame(benchmark::State& state)
{
    const double magnification = static_cast<double>(state.range(0)) / 10;
    const double ratio = static_cast<double>(state.range(1));
    Shown shown(magnification);
    QImage target = targetImage(ratio);
    frame(shown.canvas(), target);
    settle(shown.canvas());
    frame(shown.canvas(), target);
    settle(shown.canvas());
    const auto decodes = shown.canvas().sharpTiles().decodesStarted();
    for (auto _ : state)
        frame(shown.canvas(), target);
    // A warm frame starts no decode.
    state.counters["new_decodes"] = static_cast<double>(shown.canvas().sharpTiles().decodesStarted() - decodes);
    state.counters["sharp"] = shown.canvas().drawsSharpTiles(ratio) ? 1 : 0;
    report(state, shown.canvas());
}
BENCHMARK(warmFrame)
    ->Name("canvas/warm frame (magnification ×10, ratio)")
    ->ArgsProduct({{10, 25, 60}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

// A frame with nothing decoded: its own time on the GUI thread, and the time until the tiles in view
// are sharp (their decodes ended and the frame drawn again).
void coldFrame(benchmark::State& state)
{
    const double magnification = static_cast<double>(state.range(0)) / 10;
    const double ratio = static_cast<double>(state.range(1));
    double untilSharp = 0;
    double decodes = 0;
    std::unique_ptr<Shown> last;
    for (auto _ : state) {
        state.PauseTiming();
        last.reset();
        auto shown = std::make_unique<Shown>(magnification);
        QImage target = targetImage(ratio);
        QElapsedTimer clock;
        state.ResumeTiming();
        clock.start();
        frame(shown->canvas(), target);
        state.PauseTiming();
        settle(shown->canvas());
        frame(shown->canvas(), target);
        untilSharp += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        decodes += static_cast<double>(shown->canvas().sharpTiles().decodesStarted());
        last = std::move(shown);
        state.ResumeTiming();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["until_sharp_ms"] = untilSharp / iterations;
    state.counters["decodes"] = decodes / iterations;
    if (last)
        state.counters["tile_MB"] = static_cast<double>(last->canvas().sharpTiles().bytes()) / (1024 * 1024);
}
BENCHMARK(coldFrame)
    ->Name("canvas/cold frame (magnification ×10, ratio)")
    ->ArgsProduct({{10, 25, 60}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The first frame after a step of a zoom (6 % and a little more each time, so that nothing was made for
// it before; out from 6×) from a canvas that had settled: what was made for the magnification before
// stands in. Its own time, and the time until the tiles in view are sharp again.
void zoomStep(benchmark::State& state)
{
    const double magnification = static_cast<double>(state.range(0)) / 10;
    const double ratio = static_cast<double>(state.range(1));
    Shown shown(magnification);
    PosterCanvasView& canvas = shown.canvas();
    QImage target = targetImage(ratio);
    double untilSharp = 0;
    const auto decodes = canvas.sharpTiles().decodesStarted();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        shown.scroll->setMagnification(magnification, canvas.bounds().center());
        for (int turn = 0; turn < 3; ++turn) {
            frame(canvas, target);
            settle(canvas);
        }
        const double factor = 1.06 + 0.001 * (++step % 100);
        const double next = magnification * factor <= FittingScrollView::maximumMagnification ? magnification * factor
                                                                                               : magnification / factor;
        QElapsedTimer clock;
        state.ResumeTiming();
        clock.start();
        shown.scroll->setMagnification(next, canvas.bounds().center());
        frame(canvas, target);
        state.PauseTiming();
        settle(canvas);
        frame(canvas, target);
        untilSharp += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["until_sharp_ms"] = untilSharp / static_cast<double>(state.iterations());
    state.counters["new_decodes"] = static_cast<double>(canvas.sharpTiles().decodesStarted() - decodes);
    report(state, canvas);
}
BENCHMARK(zoomStep)
    ->Name("canvas/zoom step (magnification ×10, ratio)")
    ->ArgsProduct({{10, 25, 60}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// One step of a pan at magnification 2.5: the offsets move 24 points, and the strip uncovered is drawn.
void panStep(benchmark::State& state)
{
    Shown shown(2.5);
    PosterCanvasView& canvas = shown.canvas();
    QImage target = targetImage(1);
    frame(canvas, target);
    settle(canvas);
    QScrollBar& bar = *shown.scroll->horizontalScrollBar();
    const int start = bar.value();
    int step = 24;
    for (auto _ : state) {
        if (bar.value() + step > bar.maximum() || bar.value() + step < 0)
            step = -step;
        bar.setValue(bar.value() + step);
        const QRect strip = step > 0 ? QRect(viewport.width() - step, 0, step, viewport.height())
                                     : QRect(0, 0, -step, viewport.height());
        frame(canvas, target, QRegion(strip));
    }
    bar.setValue(start);
    report(state, canvas);
}
BENCHMARK(panStep)->Name("canvas/pan step")->Unit(benchmark::kMillisecond);

// A new layout and its preview: new tiles (a few photos swapped in place), then the new picture.
void newLayout(benchmark::State& state)
{
    Shown shown(1);
    QImage other = project().preview.copy();
    other.fill(Qt::gray);
    std::vector<PosterCanvas::Tile> swapped = project().tiles;
    for (const int slot : {3, 400, 1200})
        swapped[static_cast<std::size_t>(slot)].id += "-new";
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        shown.inputs.tiles = flip ? swapped : project().tiles;
        shown.inputs.update(*shown.scroll);
        shown.inputs.image = flip ? other : project().preview;
        shown.inputs.update(*shown.scroll);
    }
    state.counters["swap_layers"] = shown.canvas().swapLayerCount();
}
BENCHMARK(newLayout)->Name("canvas/new layout and preview")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::resetPeakMemory();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
