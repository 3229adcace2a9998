#pragma once
#include <optional>

// Turns touch contacts into taps, one press per contact. A contact taps when it lifts, at the
// point where it came down, unless it slid away first (a finger dragged off a button takes the
// press back, as on a phone's own buttons). While one contact is held, every other contact is
// ignored until it lifts, so two fingers at once tap once and never move a pawn twice.
// Pointer ids are the backend's (a touch id, or one id for the mouse); points are scene units.
class TapFilter {
public:
    struct Point {
        float x = 0, y = 0;
    };
    // How far a contact may slide between coming down and lifting and still tap.
    static constexpr float kSlop = 24;

    void down(int pointerId, float x, float y);
    // The point to press, when this lift ends a tap.
    std::optional<Point> up(int pointerId, float x, float y);
    // The system took the contact away (a cancelled touch): no tap.
    void cancel(int pointerId);
    // Forgets every contact: the screen lost them all at once (page hidden, window unfocused),
    // and a lift that never arrives must not block the next tap.
    void reset() { held_.reset(); }
    bool holding() const { return held_.has_value(); }

private:
    struct Contact {
        int id;
        Point at;
    };
    std::optional<Contact> held_;
};
