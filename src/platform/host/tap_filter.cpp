#include "platform/host/tap_filter.hpp"

void TapFilter::down(int pointerId, float x, float y) {
    // The same id coming down again means its lift was lost: it is a new contact.
    if (held_ && held_->id != pointerId) return;
    held_ = Contact{pointerId, {x, y}};
}

std::optional<TapFilter::Point> TapFilter::up(int pointerId, float x, float y) {
    if (!held_ || held_->id != pointerId) return std::nullopt;
    Point at = held_->at;
    held_.reset();
    float dx = x - at.x, dy = y - at.y;
    if (dx * dx + dy * dy > kSlop * kSlop) return std::nullopt;
    return at;
}

void TapFilter::cancel(int pointerId) {
    if (held_ && held_->id == pointerId) held_.reset();
}
