#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "online/committed_die.hpp"
#include "platform/scene/random.hpp"

// The server's side of the room's die for its own copy of the match: each roll drawn from the
// committed die by its number, and kept until the room sends it out.
class CommittedDieSource : public DieSource {
public:
    explicit CommittedDieSource(online::CommittedDie die) : die_(die) {}
    int next(int min, int max) override;
    // The rolls drawn since the last call: (number, value), in order.
    std::vector<std::pair<std::uint64_t, int>> takeDrawn();
    const online::CommittedDie& die() const { return die_; }
    // For the test of the clients' check only: roll `index` is given one more than the seed's.
    std::optional<std::uint64_t> lieAt;

private:
    online::CommittedDie die_;
    std::uint64_t count_ = 0;
    std::vector<std::pair<std::uint64_t, int>> drawn_;
};

// A client's side: the values the server gave, handed out in order. A copy that needs a value
// the server has not given yet is out of step; it is given a 1 and the fault is kept.
class GivenDieSource : public DieSource {
public:
    int next(int min, int max) override;
    void give(int value) { values_.push_back(value); }
    bool ranDry() const { return ranDry_; }

private:
    std::deque<int> values_;
    bool ranDry_ = false;
};
