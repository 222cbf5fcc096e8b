/*
 * Benchmarks the planner widget on a seeded week of 500 overlapping items in three ways: refilling
 * and laying the items out, rendering the whole widget into an image, and dragging one item down a
 * day and back with synthetic mouse events. It then times the library's lane assignment against a
 * quadratic reference and prints the ratio. All three Google Benchmark cases share one widget,
 * built lazily by fixture(), and each case refills it with fillWeek so it starts from the same
 * week. main must create the QApplication before any case touches that widget.
 */
#include "BenchSupport.h"

#include "platform/widgets/PlannerLanes.h"
#include "platform/widgets/PlannerWidget.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

constexpr int kItems = 500;
constexpr int kDays = 7;
constexpr int kPeriods = 14;
// 50 minutes in milliseconds, that is 3,000,000 ms per period.
constexpr int kPeriodMsecs = 50 * 60000;
constexpr int kRowHeight = 32;
constexpr int kHeader = 16;
constexpr int kSidebar = 60;

// Returns kPeriods + 1 boundaries, because period i runs from times[i] to times[i+1]. With 14
// periods that gives 15 entries, from 28,800,000 to 28,800,000 + 14 × 3,000,000 = 70,800,000 ms.
std::vector<int> periodTimes()
{
    std::vector<int> times;
    for (int i = 0; i <= kPeriods; ++i)
        times.push_back(8 * 3600000 + i * kPeriodMsecs);
    return times;
}

// A week as a busy school fills it: 500 classes of one to three periods over seven days, many
// of them overlapping.
void fillWeek(widgets::PlannerWidget &planner)
{
    // The fixed seed makes every call produce the same week, so runs and cases stay comparable.
    std::mt19937 random(7);
    // The clear is needed because each call adds kItems more; without it, repeated calls would
    // keep growing the planner.
    planner.items().clear();
    const std::vector<int> &times = planner.timeList();
    for (int i = 0; i < kItems; ++i) {
        // first is in 0..11 and length is in 1..3, so first + length is at most 14, the last index
        // of the 15 boundaries. For example, first 11 with length 3 ends at times[14].
        const int first = int(random() % (kPeriods - 2));
        const int length = 1 + int(random() % 3);
        widgets::PlannerItem *item = planner.items().add();
        item->setKey(QStringLiteral("C%1").arg(i));
        item->setPosition(int(random() % kDays));
        item->setStartTime(times[std::size_t(first)]);
        item->setEndTime(times[std::size_t(first + length)]);
        // Only the low 24 bits of the random number are kept for the colour.
        item->setColor(widgets::ColorNumber(random() & 0xFFFFFF));
        item->setText({QStringLiteral("Class %1").arg(i), QStringLiteral("Room %1").arg(i % 40),
                       QStringLiteral("Instructor %1").arg(i % 25)});
    }
}

// Sizes the widget so that each of the seven positions gets a 160 px column beside the sidebar.
// Each period gets one kRowHeight row under the header, which gives 60 + 7 × 160 = 1180 by 16 + 14
// × 32 = 464 pixels.
struct Fixture
{
    Fixture()
    {
        planner.setFrameShape(QFrame::NoFrame);
        planner.setPositions(kDays);
        // There are eight captions for seven positions, and the first one is left blank.
        planner.setHeaderCaptions({"", "Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"});
        planner.setTimeList(periodTimes());
        planner.setRowHeight(kRowHeight);
        planner.setSidebarWidth(kSidebar);
        planner.resize(kSidebar + kDays * 160, kHeader + kPeriods * kRowHeight);
        fillWeek(planner);
    }

    widgets::PlannerWidget planner;
};

// The function-local static builds the widget on first use, inside a benchmark, and so after main
// has created the QApplication that any QWidget needs.
Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// The timed part is the refill plus the layout pass that the first itemAt forces.
void BM_AddItemsAndLayOut(benchmark::State &state)
{
    widgets::PlannerWidget &planner = fixture().planner;
    for (auto _ : state) {
        fillWeek(planner);
        // Asking for an item forces the layout pass.
        benchmark::DoNotOptimize(planner.itemAt(QPoint(kSidebar + 5, kHeader + 5)));
    }
    // Each iteration counts as kItems items, so the report shows items per second.
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_AddItemsAndLayOut)->Unit(benchmark::kMillisecond);

void BM_RepaintWeek(benchmark::State &state)
{
    widgets::PlannerWidget &planner = fixture().planner;
    // Refilling here starts the case from the seeded week, whatever an earlier case left behind.
    fillWeek(planner);
    // The image is allocated once, outside the loop, so only the painting is timed; ClobberMemory
    // keeps the rendered pixels from being treated as unused.
    QImage image(planner.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        planner.render(&image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintWeek)->Unit(benchmark::kMillisecond);

// The left button counts as held on press and move but no longer held on release. sendEvent
// delivers the event synchronously, so the widget's handler has already run when this returns.
void sendMouse(QWidget *target, QEvent::Type type, QPoint pos)
{
    const QPointF local(pos);
    QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// One drag of an item over every row of its day and back, with the repaints it causes.
void BM_DragAcrossTheDay(benchmark::State &state)
{
    widgets::PlannerWidget &planner = fixture().planner;
    fillWeek(planner);
    // This puts one item at position 0 over the first period, so the press at point(0) always
    // lands on an item.
    widgets::PlannerItem *item = planner.items().add();
    item->setPosition(0);
    item->setStartTime(planner.timeList()[0]);
    item->setEndTime(planner.timeList()[1]);
    // The widget is shown so that the moves trigger real update requests, which processEvents then
    // paints.
    planner.show();
    QWidget *viewport = planner.viewport();
    const auto point
        = [](int row) { return QPoint(kSidebar + 10, kHeader + row * kRowHeight + 5); };
    QImage image(planner.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Pressing on top of the 500 others may pick one of them; either way one item is dragged.
        sendMouse(viewport, QEvent::MouseButtonPress, point(0));
        // This moves down through rows 1..13 and then back up through 12..0, which is 13 + 13 = 26
        // moves, the 2 × kPeriods − 2 counted below.
        for (int row = 1; row < kPeriods; ++row) {
            sendMouse(viewport, QEvent::MouseMove, point(row));
            // Paint events queued by the move are handled here, so the repaint cost falls inside
            // the timing.
            QApplication::processEvents();
        }
        for (int row = kPeriods - 2; row >= 0; --row) {
            sendMouse(viewport, QEvent::MouseMove, point(row));
            QApplication::processEvents();
        }
        sendMouse(viewport, QEvent::MouseButtonRelease, point(0));
    }
    state.SetItemsProcessed(state.iterations() * (2 * kPeriods - 2));
    planner.hide();
}
BENCHMARK(BM_DragAcrossTheDay)->Unit(benchmark::kMillisecond);

// The straightforward lane layout: each span looks at every span placed before it.
void naiveLanes(std::vector<widgets::LaneSpan> &spans)
{
    for (std::size_t i = 0; i < spans.size(); ++i) {
        std::vector<bool> taken;
        for (std::size_t j = 0; j < i; ++j) {
            if (spans[j].begin < spans[i].end && spans[i].begin < spans[j].end) {
                if (taken.size() <= std::size_t(spans[j].lane))
                    taken.resize(std::size_t(spans[j].lane) + 1);
                taken[std::size_t(spans[j].lane)] = true;
            }
        }
        // When every marked lane is taken, find returns end and the span opens a new lane at
        // taken.size(). An empty vector gives lane 0.
        spans[i].lane = int(std::find(taken.begin(), taken.end(), false) - taken.begin());
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        int lanes = spans[i].lane + 1;
        for (std::size_t j = 0; j < spans.size(); ++j)
            if (spans[j].begin < spans[i].end && spans[i].begin < spans[j].end)
                lanes = std::max(lanes, spans[j].lane + 1);
        spans[i].lanes = lanes;
    }
}

// Makes 500 spans that start within the first 36,000 units and last from 1,800 to 8,999 units,
// sorted by begin. Both layouts receive them in that order.
std::vector<widgets::LaneSpan> oneBusyDay()
{
    std::mt19937 random(11);
    std::vector<widgets::LaneSpan> spans;
    for (int i = 0; i < kItems; ++i) {
        const int begin = int(random() % (10 * 3600));
        spans.push_back(widgets::LaneSpan {begin, begin + 1800 + int(random() % 7200), 0, 1, i});
    }
    std::sort(spans.begin(), spans.end(),
              [](const auto &a, const auto &b) { return a.begin < b.begin; });
    return spans;
}

// Each timed block copies the spans 20 times, so every layout starts from the unassigned input;
// both sides carry the same copying cost.
void printLaneRatio()
{
    const std::vector<widgets::LaneSpan> spans = oneBusyDay();
    const double ours = bench::secondsOf([&] {
        for (int i = 0; i < 20; ++i) {
            auto copy = spans;
            widgets::assignLanes(copy);
            benchmark::DoNotOptimize(copy.data());
        }
    });
    const double reference = bench::secondsOf([&] {
        for (int i = 0; i < 20; ++i) {
            auto copy = spans;
            naiveLanes(copy);
            benchmark::DoNotOptimize(copy.data());
        }
    });
    bench::printRatio("lanes of 500 items in one day (x20)", ours, reference);
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is forced only when none is set, so the benchmarks run without a
    // display but still honour an explicit choice.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The QApplication already exists here; Initialize then reads the benchmark flags from the
    // arguments.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The lane comparison runs after all registered cases and prints its own line.
    printLaneRatio();
    benchmark::Shutdown();
    return 0;
}
