#pragma once
#include <map>
#include <string>

#include "platform/io/settings_store.hpp"

class DevLog;

// The settings store kept in the browser's local storage, as one JSON object of texts under one
// key, as the file store keeps it in one file. A write that fails (storage full, or refused in a
// private window) leaves what storage held untouched, keeps the value for this run, says so
// once in the developer log, and is tried again with the next write.
class LocalStorageSettingsStore : public SettingsStore {
public:
    static constexpr const char* kKey = "ludo.settings";

    explicit LocalStorageSettingsStore(DevLog& log);

    bool hasKey(const std::string& key) const override { return values_.count(key) > 0; }
    std::string getString(const std::string& key) const override;
    void setString(const std::string& key, const std::string& value) override;

private:
    DevLog& log_;
    std::map<std::string, std::string> values_;
    bool reportedFailure_ = false;
};
