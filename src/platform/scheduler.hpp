#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <string>
#include <vector>

#include "routine.hpp"

class Component;
struct Operation;

// Delayed calls and routine waits on the one virtual clock. Everything due runs in the first
// frame at or after its time, in the order of due time and then of scheduling. Whatever an
// object owns here dies with the object.
class Scheduler {
public:
    using OwnerId = std::uint64_t;

    // Whether what is due at `due` runs in a frame at `now`. Frame times are sums of 1/fps: a due
    // time equal to a frame's time must count as reached, give or take the rounding. A clock
    // that passes over frames finds the frame something falls due in by this very test.
    static bool reached(double due, double now) { return due <= now + kTimeEpsilon; }

    // The virtual time the current frame runs at.
    double now() const { return now_; }
    void setNow(double t) { now_ = t; }

    // The operation is one of the target's own (from its operations()), run as invoke() would.
    void callLater(Component& target, const Operation& operation, double seconds, OwnerId owner);
    // Takes the routine over and runs it to its first wait.
    void start(Routine::Handle routine, OwnerId owner);
    // Called from a routine's `co_await Wait(s)`.
    void resumeLater(Routine::Handle routine, double seconds);
    // A steady look at something outside the game (the push inbox), every `seconds` from now:
    // `glance` says cheaply whether there is anything to do, `work` does it and says whether it
    // did anything the game can see. A look that finds nothing, or work that did nothing, is not
    // a call that ran: no frame has to be run for it, nobody has to look at the game again.
    using Glance = std::function<bool()>;
    void every(double seconds, Glance glance, std::function<bool()> work, OwnerId owner);
    // How long, in real time, a steady look that found nothing stands for the next ones, until
    // outsideMayHaveChanged(). Zero, the default, glances every time. For a host that runs the
    // clock far ahead of real time and says when others may have had their turn: a file dropped
    // meanwhile by another program is still found within this much real time.
    void reuseIdleGlancesFor(std::chrono::steady_clock::duration realTime) { reuseFor_ = realTime; }
    // Whoever drives the clock handed control to others (a script's next command, a test's
    // code): the next steady looks glance afresh.
    void outsideMayHaveChanged() {
        for (Watch& w : watches_) w.idleGlanceValid = false;
    }
    // Drops every call, routine and steady look the owner has; a routine running right now is
    // destroyed as soon as it next suspends.
    void cancelOwner(OwnerId owner);

    // Runs what is due at now(); what is scheduled meanwhile to fall due at once waits for the
    // next frame, so a routine waiting 0 s cannot spin within one frame. Answers how many calls
    // and routine steps ran.
    std::size_t runDue();
    // The earliest due time of anything pending, or infinity.
    double nextDue() const;
    // The same, but the steady looks due before everything else and by `limit` (as far as the
    // clock could pass at once anyway) are glanced at now, and those that find nothing are left
    // out: a clock that then passes over frames with passTo() takes them as done in their frames.
    // A glance is as good at any moment between two frames run, since nothing else runs in
    // between.
    double nextDueGlancing(double limit);
    // Moves the clock to a frame's time without running the frame; the steady looks the last
    // nextDueGlancing() found idle and that fall due by then are taken as done.
    void passTo(double t);
    bool idle() const { return slots_.size() == freeSlots_.size() && watches_.empty(); }
    // Whether the owner has a delayed call or a routine waiting.
    bool hasPending(OwnerId owner) const;
    std::size_t pendingRoutines() const { return pending(true); }
    std::size_t pendingCalls() const { return pending(false); }

private:
    static constexpr double kTimeEpsilon = 1e-9;

    // A queued due time. It stands for the slot's call or routine only while the slot still
    // waits for this very entry (its `waitingFor` is the entry's seq): an entry whose call or
    // routine was dropped, or whose slot has been taken again since, is passed over when popped.
    struct Entry {
        double due;
        std::uint64_t seq;
        std::uint32_t slot;
        bool operator>(const Entry& o) const {
            return due != o.due ? due > o.due : seq > o.seq;
        }
    };
    // A delayed call or a routine, in a table whose free places are reused: the queue and a
    // routine's promise find it by its place, without a lookup.
    struct Slot {
        bool used = false;
        bool isRoutine = false;
        // A routine dropped while it is being resumed, also when it started another routine that
        // is the one running: its frame is on the stack and must outlive that call.
        bool cancelled = false;
        bool resuming = false;
        OwnerId owner = 0;
        std::uint64_t waitingFor = 0;  // the seq of the queued entry it waits for
        Routine::Handle handle;        // a routine's
        Component* target = nullptr;   // a call's, with its operation
        const Operation* operation = nullptr;
    };

    struct Watch {
        std::uint64_t id = 0;
        double due = 0;
        std::uint64_t seq = 0;
        double start = 0;
        std::uint64_t beats = 0;  // due == start + beats * period
        double period = 1;
        Glance glance;
        std::function<bool()> work;
        OwnerId owner = 0;
        bool glancedIdle = false;  // by the last nextDueGlancing(), for passTo()
        bool idleGlanceValid = false;  // the last glance found nothing, at idleGlanceAt
        std::chrono::steady_clock::time_point idleGlanceAt;
    };

    std::uint32_t takeSlot(OwnerId owner, bool isRoutine);
    void freeSlot(std::uint32_t slot);
    std::size_t pending(bool routines) const;
    void resume(std::uint32_t slot);
    // Past `t`, on the look's own beat: a late frame runs one look, not one for each beat missed.
    void advance(Watch& w, double t);
    Watch* dueWatch(std::uint64_t passStart);
    void noteWatchDue();
    // The idle glances the last nextDueGlancing() found are good only until the clock moves on.
    void forgetIdleGlances();
    // Whether the look has something to do: its glance, or a recent one that found nothing.
    bool glance(Watch& w);
    void push(double due, std::uint32_t slot);

    double now_ = 0;
    std::uint64_t nextSeq_ = 0;
    std::uint64_t nextId_ = 1;  // the steady looks'
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Watch> watches_;  // a handful at most
    double firstWatchDue_ = std::numeric_limits<double>::infinity();
    bool anyGlancedIdle_ = false;  // whether some look has glancedIdle set
    std::chrono::steady_clock::duration reuseFor_{};
};
