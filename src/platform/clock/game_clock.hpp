#pragma once
#include <limits>

// The game's clock read off a wall clock that it may run ahead of: from the moment a scale is
// given, game time passes `scale` times as fast as wall time (fast-forward asks for 4). The
// window and the web page feed it their wall clock's readings and the scale the game asks for
// (DisplaySettings::timeScale); what runs in game time is the same at every scale, only more
// of it passes per second of wall time.
class GameClock {
public:
    // Game time at wall time `wall`, for readings that never go back. A new scale counts from
    // the reading before: the frame or press in which the game asked for it.
    double at(double wall, double scale) {
        if (scale != scale_ && scale > 0) {
            game_ += (last_ - wall_) * scale_;
            wall_ = last_;
            scale_ = scale;
        }
        last_ = wall;
        return game_ + (wall - wall_) * scale_;
    }
    // The wall time at which the clock reaches game time `game` at the present scale.
    double wallAt(double game) const {
        if (game == std::numeric_limits<double>::infinity()) return game;
        return wall_ + (game - game_) / scale_;
    }
    double scale() const { return scale_; }

private:
    double wall_ = 0, game_ = 0;  // where the present scale began, and the game time then
    double last_ = 0;             // the last reading
    double scale_ = 1;
};
