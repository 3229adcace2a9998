#pragma once
#include <optional>
#include <string>

// One document the game keeps beside its settings (the match in progress): read whole, replaced
// whole, removed. A replacement is all or nothing: a process killed at any moment leaves the
// old document or the new one.
class SaveSlot {
public:
    virtual ~SaveSlot() = default;
    // The stored text; nothing when none is stored or it cannot be read.
    virtual std::optional<std::string> read() const = 0;
    // False with the reason when the text could not be kept; the old one then stays.
    virtual bool write(const std::string& text, std::string& error) = 0;
    virtual void remove() = 0;
    // Keeps a damaged document for a person to look at, out of the game's way. Answers where
    // it went; empty when it could only be removed.
    virtual std::string setAside() = 0;
};

// A slot that keeps nothing beyond the run (before a real one is set, and in tests).
class MemorySaveSlot : public SaveSlot {
public:
    std::optional<std::string> read() const override { return text; }
    bool write(const std::string& t, std::string&) override {
        text = t;
        ++writes;
        return true;
    }
    void remove() override { text.reset(); }
    std::string setAside() override {
        text.reset();
        return {};
    }
    std::optional<std::string> text;
    int writes = 0;
};

// A slot kept in one file, replaced crash-safe (see writeFileAtomically); a file larger than
// kMaxSize is not read.
class FileSaveSlot : public SaveSlot {
public:
    explicit FileSaveSlot(std::string path) : path_(std::move(path)) {}
    std::optional<std::string> read() const override;
    bool write(const std::string& text, std::string& error) override;
    void remove() override;
    std::string setAside() override;
    const std::string& path() const { return path_; }
    static constexpr std::size_t kMaxSize = 64 * 1024;

private:
    std::string path_;
};
