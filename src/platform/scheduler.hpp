#pragma once
#include <cstdint>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "routine.hpp"

class Component;

// Delayed calls and routine waits on the one virtual clock. Everything due runs in the first
// frame at or after its time, in the order of due time and then of scheduling. Whatever an
// object owns here dies with the object.
class Scheduler {
public:
    using OwnerId = std::uint64_t;

    // The virtual time the current frame runs at.
    double now() const { return now_; }
    void setNow(double t) { now_ = t; }

    void callLater(Component& target, std::string operation, double seconds, OwnerId owner);
    // Takes the routine over and runs it to its first wait.
    void start(Routine::Handle routine, OwnerId owner);
    // Called from a routine's `co_await Wait(s)`.
    void resumeLater(Routine::Handle routine, double seconds);
    // Drops every call and routine the owner has; a routine running right now is destroyed as
    // soon as it next suspends.
    void cancelOwner(OwnerId owner);

    // Runs what is due at now(); what is scheduled meanwhile to fall due at once waits for the
    // next frame, so a routine waiting 0 s cannot spin within one frame. Answers how many calls
    // and routine steps ran.
    std::size_t runDue();
    // The earliest due time of anything pending, or infinity.
    double nextDue() const;
    bool idle() const { return calls_.empty() && routines_.empty(); }
    // Whether the owner has a delayed call or a routine waiting.
    bool hasPending(OwnerId owner) const;
    std::size_t pendingRoutines() const { return routines_.size(); }
    std::size_t pendingCalls() const { return calls_.size(); }

private:
    struct Entry {
        double due;
        std::uint64_t seq;
        std::uint64_t id;
        bool isRoutine;
        bool operator>(const Entry& o) const {
            return due != o.due ? due > o.due : seq > o.seq;
        }
    };
    struct Call {
        Component* target;
        std::string operation;
        OwnerId owner;
    };
    struct RoutineSlot {
        Routine::Handle handle;
        OwnerId owner;
        bool cancelled = false;
    };

    void resume(std::uint64_t id);
    void push(double due, std::uint64_t id, bool isRoutine);

    double now_ = 0;
    std::uint64_t nextSeq_ = 0;
    std::uint64_t nextId_ = 1;
    std::uint64_t running_ = 0;  // the routine being resumed now, if any
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue_;
    std::unordered_map<std::uint64_t, Call> calls_;
    std::unordered_map<std::uint64_t, RoutineSlot> routines_;
};
