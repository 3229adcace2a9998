#pragma once
#include <memory>
#include <string>

#include "platform/scene/host.hpp"

// A host that keeps the game's files in a data folder (the headless run, the window). This is
// the one place each file's name in that folder is chosen:
//   settings.json    the settings store
//   match.json       the match in progress
//   analytics.jsonl  the analytics queue
//   push/            the local push inbox and its files (see PushClient)
// With no folder given, nothing is kept: the stores live in memory and no message arrives.
class FileHost : public Host {
public:
    // The folder the files are kept in; empty when none.
    const std::string& dataDir() const { return dataDir_; }

    std::unique_ptr<SettingsStore> settingsStore(DevLog& log) override;
    std::unique_ptr<SaveSlot> savedMatchSlot() override;
    std::unique_ptr<QueueStorage> analyticsQueue() override;
    std::string pushFolder() override;

protected:
    // Set before the session is made: the stores are asked for as it starts.
    void keepFilesIn(std::string dataDir) { dataDir_ = std::move(dataDir); }

private:
    std::string dataDir_;
};
