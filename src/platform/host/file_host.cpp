/*
 * One test, whether the data folder is empty, picks what backs each store: a file in that folder,
 * or a fallback that names no path. It runs at each call.
 */
#include "platform/host/file_host.hpp"

#include "platform/services/analytics_queue.hpp"

std::unique_ptr<SettingsStore> FileHost::settingsStore(DevLog& log) {
    if (dataDir_.empty()) return std::make_unique<MemorySettingsStore>();
    return std::make_unique<FileSettingsStore>(dataDir_ + "/settings.json", log);
}

std::unique_ptr<SaveSlot> FileHost::savedMatchSlot() {
    if (dataDir_.empty()) return std::make_unique<MemorySaveSlot>();
    return std::make_unique<FileSaveSlot>(dataDir_ + "/match.json");
}

std::unique_ptr<QueueStorage> FileHost::analyticsQueue() {
    // Null here, not a memory store as above, so callers must handle it.
    if (dataDir_.empty()) return nullptr;
    return std::make_unique<FileQueueStorage>(dataDir_ + "/analytics.jsonl");
}

std::string FileHost::pushFolder() { return dataDir_.empty() ? std::string() : dataDir_ + "/push"; }
