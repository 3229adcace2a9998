/*
 * Draws integers that a seed makes repeatable, and lets die values from outside the engine take
 * precedence over its own.
 */
#include "platform/scene/random.hpp"

Pcg32::Pcg32(std::uint64_t seed, std::uint64_t stream) : state_(0), inc_((stream << 1u) | 1u) {
    // From state 0 this step leaves inc_ as the state; the next one mixes in the seed.
    next();
    state_ += seed;
    next();
}

std::uint32_t Pcg32::next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

int Pcg32::range(int min, int max) {
    if (max <= min) return min;
    // Subtracted in 64 bits, since max - min can overflow an int.
    auto bound = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    // Rejection of the few low values that would make some results more likely.
    std::uint32_t threshold = (-bound) % bound;
    for (;;) {
        std::uint32_t r = next();
        // For a bound of 6 the threshold is 4: dropping 0 to 3 leaves a count divisible by 6.
        if (r >= threshold) return min + static_cast<int>(r % bound);
    }
}

int RandomGenerator::next(int min, int max) {
    // Scripted values are returned as they stand, without a check against min and max.
    if (scripted_ && !scripted_->empty()) {
        int v = scripted_->front();
        scripted_->pop_front();
        return v;
    }
    if (source_) return source_->next(min, max);
    return rng_.range(min, max);
}

std::unique_ptr<RandomGenerator> RandomSource::newGenerator() {
    std::uint64_t seed = (std::uint64_t(seeds_.next()) << 32) | seeds_.next();
    return std::make_unique<RandomGenerator>(seed, scripted, dieSource);
}
