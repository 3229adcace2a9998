/*
 * Supplies die values in order: the server's source computes each from the committed die by number
 * and logs it, the client's hands out values already given.
 */
#include "online/room_die.hpp"

namespace {

// The die's faces fitted to the range asked for; the board's die asks for exactly 1 to 6.
int fit(int value, int min, int max) {
    // max is exclusive: 1 to 7 keeps the face, while 0 to 4 turns a 6 into 5 % 4 = 1.
    return max - min == 6 ? min + value - 1 : min + (value - 1) % (max - min);
}

}  // namespace

int CommittedDieSource::next(int min, int max) {
    if (max <= min) return min;
    const std::uint64_t index = count_++;
    int value = die_.roll(index);
    if (lieAt && *lieAt == index) value = value % 6 + 1;
    // Logged before fitting, since GivenDieSource fits the value itself.
    drawn_.emplace_back(index, value);
    return fit(value, min, max);
}

std::vector<std::pair<std::uint64_t, int>> CommittedDieSource::takeDrawn() {
    std::vector<std::pair<std::uint64_t, int>> out;
    out.swap(drawn_);
    return out;
}

int GivenDieSource::next(int min, int max) {
    if (max <= min) return min;
    if (values_.empty()) {
        ranDry_ = true;
        return min;
    }
    int value = values_.front();
    values_.pop_front();
    return fit(value, min, max);
}
