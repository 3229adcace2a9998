#pragma once
#include <optional>
#include <string>
#include <string_view>

// Where the analytics queue's text lives (AnalyticsQueue): a file in the data folder, or the browser's local
// storage. The text is the queued events, one line each. Every change is either an append of whole lines or a
// replacement of the whole text that is seen entirely or not at all, so a game killed at any
// moment leaves the queue as it was before or after the change, never between.
class QueueStorage {
public:
    virtual ~QueueStorage() = default;
    // The whole text; nothing when there is none yet. False with why when it cannot be read.
    virtual bool read(std::string& text, std::string& error) = 0;
    virtual bool append(std::string_view lines, std::string& error) = 0;
    virtual bool replace(std::string_view text, std::string& error) = 0;
    // Moves the current text aside for a person to look at; the name it is kept under, or
    // nothing when it could not be kept.
    virtual std::optional<std::string> setAside() = 0;
    // How the log names it.
    virtual std::string name() const = 0;
};
