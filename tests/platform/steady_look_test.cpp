// Steady looks at something outside the game (the push inbox): on their beat, no event when they
// find nothing, passed over by a clock that skips idle frames, and a glance trusted for a moment
// only where the host allows it.
#include <chrono>
#include <thread>

#include "runtime_fixture.hpp"

namespace test {
namespace {

const char* kScene = R"({"scene": "T", "objects": [
  {"name": "R", "components": [{"type": "Recorder"}]}
]})";

class SteadyLook : public RuntimeFixture {
protected:
    SteadyLook() {
        load("T", kScene);
        runTo(1.0 / 60);  // the components' start, an event of its own
    }
    // A look every second from now, owned by R.
    void watch() {
        rt.scheduler().every(
            1.0,
            [this] {
                glancedAt.push_back(rt.now());
                return found;
            },
            [this] {
                worked.push_back(rt.now());
                found = false;
                return true;
            },
            object("R").id());
    }
    bool found = false;
    std::vector<double> glancedAt, worked;
};

TEST_F(SteadyLook, GlancesOnItsBeatAndOnlyWorkCountsAsAnEvent) {
    watch();
    const std::uint64_t events = rt.eventCount(), changes = rt.changeCount();
    runTo(3.5);
    EXPECT_EQ(glancedAt, (std::vector<double>{1 + 1.0 / 60, 2 + 1.0 / 60, 3 + 1.0 / 60}));
    EXPECT_EQ(rt.eventCount(), events) << "a look that found nothing is no event";
    EXPECT_EQ(rt.changeCount(), changes);
    found = true;
    runTo(4.5);
    EXPECT_EQ(worked, std::vector<double>{4 + 1.0 / 60});
    EXPECT_EQ(rt.eventCount(), events + 1);
    // A late frame runs one look, and the beat stays where it was.
    glancedAt.clear();
    frame = 60 * 7 + 30;
    rt.runFrame(7.5);
    runTo(8.5);
    EXPECT_EQ(glancedAt, (std::vector<double>{7.5, 8 + 1.0 / 60}));
    // The look goes with its object.
    EXPECT_TRUE(rt.scheduler().hasPending(object("R").id()));
    rt.Destroy(object("R"));
    runTo(12);
    EXPECT_EQ(glancedAt.size(), 2u);
    EXPECT_TRUE(rt.scheduler().idle());
}

TEST_F(SteadyLook, AClockPassingOverFramesTakesIdleGlancesAsLooksInTheirFrames) {
    watch();
    // Nothing else pending: a glance now that finds nothing leaves the look out.
    EXPECT_EQ(rt.nextDue(), 1 + 1.0 / 60);
    EXPECT_EQ(rt.nextDueGlancing(100), std::numeric_limits<double>::infinity());
    EXPECT_EQ(glancedAt.size(), 1u);
    rt.passTimeTo(5.5);
    EXPECT_EQ(rt.nextDue(), 6 + 1.0 / 60) << "the beats up to the clock were taken as done";
    // A look past the limit is not glanced at: it is not passed over either.
    EXPECT_EQ(rt.nextDueGlancing(5.9), 6 + 1.0 / 60);
    EXPECT_EQ(glancedAt.size(), 1u);
    // One with something to do stays due, and runs in its frame as frame by frame.
    found = true;
    EXPECT_EQ(rt.nextDueGlancing(100), 6 + 1.0 / 60);
    rt.passTimeTo(6.0);
    rt.runFrame(6 + 1.0 / 60);
    EXPECT_EQ(worked, std::vector<double>{6 + 1.0 / 60});
    // Without a glance just before, passing the clock over a look leaves it due (a tap in the
    // window moves the clock to its own time): it runs in the next frame.
    glancedAt.clear();
    rt.passTimeTo(8.2);
    rt.runFrame(8.25);
    EXPECT_EQ(glancedAt, std::vector<double>{8.25});
    EXPECT_EQ(rt.nextDue(), 9 + 1.0 / 60);
}

TEST_F(SteadyLook, AnIdleGlanceIsTrustedOnlyWhereAndAsLongAsTheHostSays) {
    watch();
    auto passOver = [this](double to) {
        rt.nextDueGlancing(to);
        rt.passTimeTo(to);
    };
    passOver(3.5);
    passOver(5.5);
    EXPECT_EQ(glancedAt.size(), 2u) << "by default every look glances";
    rt.scheduler().reuseIdleGlancesFor(std::chrono::hours(1));
    passOver(7.5);
    passOver(9.5);
    runTo(11.5);
    EXPECT_EQ(glancedAt.size(), 3u);
    rt.scheduler().outsideMayHaveChanged();
    found = true;
    runTo(12.5);
    EXPECT_EQ(glancedAt.size(), 4u);
    EXPECT_EQ(worked.size(), 1u);
    // A glance that found something is never trusted; one that found nothing for as long as
    // the host said, in real time.
    rt.scheduler().reuseIdleGlancesFor(std::chrono::milliseconds(1));
    runTo(13.5);
    EXPECT_EQ(glancedAt.size(), 5u);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    runTo(14.5);
    EXPECT_EQ(glancedAt.size(), 6u);
}

}  // namespace
}  // namespace test
