#pragma once
#include <memory>
#include <optional>
#include <string>

#include "game/match_save.hpp"
#include "platform/io/save_slot.hpp"

// The saved match of a soak or a storm, checked as it is written: every save must read back as
// a match that fits the board, whole. It is kept in memory by another slot (a file flushed to
// disk at every hand-over would make ten thousand matches take hours); the storm's slot outlives
// its processes, which then continue each other's matches.
class CheckedSaveSlot : public SaveSlot {
public:
    explicit CheckedSaveSlot(SaveSlot& keeper) : keeper_(keeper) {}

    std::optional<std::string> read() const override { return keeper_.read(); }
    bool write(const std::string& t, std::string& error) override {
        ++writes;
        SavedMatch match;
        std::string why;
        if (failure.empty() && !decodeMatch(t, boardPaths, match, why))
            failure = "a save at a hand-over does not read back: " + why;
        else if (failure.empty() && encodeMatch(match) != t)
            failure = "a save read back is not the same save";
        return keeper_.write(t, error);
    }
    void remove() override { keeper_.remove(); }
    std::string setAside() override { return keeper_.setAside(); }
    bool holdsSave() const { return keeper_.read().has_value(); }

    std::array<int, 4> boardPaths{57, 57, 57, 57};
    std::string failure;
    int writes = 0;

private:
    SaveSlot& keeper_;
};
