#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

#include "platform/time/routine.hpp"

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

    // Runs `call` after `seconds`, unless its owner is dropped first.
    void callLater(std::function<void()> call, double seconds, OwnerId owner);
    // Takes the routine over and runs it to its first wait.
    void start(Routine::Handle routine, OwnerId owner);
    // Called from a routine's `co_await Wait(s)`.
    void resumeLater(Routine::Handle routine, double seconds);
    // Drops every call and routine the owner has; a routine running right now is
    // destroyed as soon as it next suspends.
    void cancelOwner(OwnerId owner);

    // Runs what is due at now(); what is scheduled meanwhile to fall due at once waits for the
    // next frame, so a routine waiting 0 s cannot spin within one frame. Answers how many calls
    // and routine steps ran.
    std::size_t runDue();
    // The earliest due time of anything pending, or infinity.
    double nextDue() const;
    // Moves the clock to a frame's time without running the frame (nothing is due before it).
    void passTo(double t) { now_ = t; }
    bool idle() const { return slots_.size() == freeSlots_.size(); }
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
        bool operator>(const Entry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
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
        std::function<void()> call;    // a delayed call's
    };

    std::uint32_t takeSlot(OwnerId owner, bool isRoutine);
    void freeSlot(std::uint32_t slot);
    std::size_t pending(bool routines) const;
    void resume(std::uint32_t slot);
    void push(double due, std::uint32_t slot);

    double now_ = 0;
    std::uint64_t nextSeq_ = 0;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
};
