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

private:
    std::uint64_t state_, inc_;
};

// Die values scripted for a run (--dice): handed out first, in order, by every die generator.
using ScriptedValues = std::shared_ptr<std::deque<int>>;

// A generator object, as the board's die uses: uniform integers in a half-open range.
class RandomGenerator {
public:
    RandomGenerator(std::uint64_t seed, ScriptedValues scripted)
        : rng_(seed), scripted_(std::move(scripted)) {}
    int Next(int min, int max);

private:
    Pcg32 rng_;
    ScriptedValues scripted_;
};

// The runtime's random source, and the maker of generator objects with seeds derived from it.
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) : rng_(seed, 7), seeds_(seed, 11) {}
    int Range(int min, int max) { return rng_.range(min, max); }
    // "Default seeding" for a new generator object: reproducible under a fixed run seed.
    std::unique_ptr<RandomGenerator> newGenerator();
    ScriptedValues scripted = std::make_shared<std::deque<int>>();

private:
    Pcg32 rng_;
    Pcg32 seeds_;
};
