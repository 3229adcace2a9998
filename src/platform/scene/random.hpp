#pragma once
#include <cstdint>
#include <deque>
#include <memory>

// A small, portable generator (PCG32): the same seed gives the same numbers on every platform
// and standard library, which keeps seeded matches identical across builds.
class Pcg32 {
public:
    explicit Pcg32(std::uint64_t seed = 0x853c49e6748fea9bULL, std::uint64_t stream = 1);
    std::uint32_t next();
    // Uniform integer in [min, max), without modulo bias; min when the range is empty.
    int range(int min, int max);

    // The whole state, to carry a generator over to another process (a saved match).
    struct State {
        std::uint64_t state = 0, inc = 1;
    };
    State saveState() const { return {state_, inc_}; }
    void restoreState(State s) {
        state_ = s.state;
        inc_ = s.inc | 1u;  // the increment is odd by construction
    }

private:
    std::uint64_t state_, inc_;
};

// Die values scripted for a run (--dice): handed out first, in order, by every die generator.
using ScriptedValues = std::shared_ptr<std::deque<int>>;

// Where the die's values come from when the run is given them from outside (an online room's
// die, drawn by its server): asked for each value once the scripted ones are used up, in place
// of the generator's own draws.
class DieSource {
public:
    virtual ~DieSource() = default;
    // The next value, from min up to but not including max.
    virtual int next(int min, int max) = 0;
};

// A generator object, as the board's die uses: uniform integers in a half-open range.
class RandomGenerator {
public:
    RandomGenerator(std::uint64_t seed, ScriptedValues scripted, std::shared_ptr<DieSource> source = nullptr)
        : rng_(seed), scripted_(std::move(scripted)), source_(std::move(source)) {}
    int next(int min, int max);
    Pcg32& engine() { return rng_; }
    const Pcg32& engine() const { return rng_; }
    // The scripted values still to come (shared with every generator of the run).
    const ScriptedValues& scripted() const { return scripted_; }

private:
    Pcg32 rng_;
    ScriptedValues scripted_;
    std::shared_ptr<DieSource> source_;
};

// The runtime's random source, and the maker of generator objects with seeds derived from it.
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) : rng_(seed, 7), seeds_(seed, 11) {}
    int range(int min, int max) { return rng_.range(min, max); }
    // "Default seeding" for a new generator object: reproducible under a fixed run seed.
    std::unique_ptr<RandomGenerator> newGenerator();
    ScriptedValues scripted = std::make_shared<std::deque<int>>();
    // The die's values from outside the run, for every generator made after it is set; none
    // offline.
    std::shared_ptr<DieSource> dieSource;
    // Its two engines: the draws, and the seeds of new generators.
    Pcg32& engine() { return rng_; }
    const Pcg32& engine() const { return rng_; }
    Pcg32& seedEngine() { return seeds_; }
    const Pcg32& seedEngine() const { return seeds_; }

private:
    Pcg32 rng_;
    Pcg32 seeds_;
};
