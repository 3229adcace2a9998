#pragma once
#include <map>
#include <string>

class DevLog;

// The small persisted key-to-text store (has key, read, write).
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual bool hasKey(const std::string& key) const = 0;
    virtual std::string getString(const std::string& key) const = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
};

// A store that keeps nothing beyond the run (before a real one is set, and in tests).
class MemorySettingsStore : public SettingsStore {
public:
    bool hasKey(const std::string& key) const override { return values.count(key) > 0; }
    std::string getString(const std::string& key) const override {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    void setString(const std::string& key, const std::string& value) override { values[key] = value; }
    std::map<std::string, std::string> values;
};

// The store kept as a JSON object in one file. Every write replaces the file whole and crash-safe:
// a temporary file is written, flushed to disk and renamed over the old one, so a crash or a full
// disk leaves the old file or the new one, never a torn one. A write that fails keeps the value
// for this run, says so once in the developer log, and is tried again with the next write. Setting
// the value a key already has writes nothing while the file is up to date.
class FileSettingsStore : public SettingsStore {
public:
    // Reads the file; one that cannot be read as a store is reported, moved aside and replaced
    // by an empty store.
    FileSettingsStore(std::string path, DevLog& log);

    bool hasKey(const std::string& key) const override;
    std::string getString(const std::string& key) const override;
    void setString(const std::string& key, const std::string& value) override;

    // Whether the last write reached the disk.
    bool saved() const { return saved_; }
    static constexpr std::size_t kMaxFileSize = 64 * 1024;

    // Parses a store file's text; false when it is not a JSON object of texts.
    static bool parse(const std::string& text, std::map<std::string, std::string>& out);

private:
    bool write(std::string& error) const;

    std::string path_;
    DevLog& log_;
    std::map<std::string, std::string> values_;
    bool saved_ = true;
    bool reportedFailure_ = false;
};

// Writes `content` to `path` crash-safe (temporary file, flush, rename, flush of the folder),
// readable by its owner alone. False with a reason when any step fails; the old file then stays.
bool writeFileAtomically(const std::string& path, const std::string& content, std::string& error);
