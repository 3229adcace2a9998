#pragma once
#include <string>

#include "platform/services/analytics_queue.hpp"

// The analytics queue in the browser's local storage, under one key: each change stores the
// whole text, which local storage keeps entirely or not at all. What is set aside goes under
// the key with ".damaged" added.
class LocalStorageQueue : public QueueStorage {
public:
    explicit LocalStorageQueue(std::string key) : key_(std::move(key)) {}
    bool read(std::string& text, std::string& error) override;
    bool append(std::string_view lines, std::string& error) override;
    bool replace(std::string_view text, std::string& error) override;
    std::optional<std::string> setAside() override;
    std::string name() const override { return "local storage '" + key_ + "'"; }

private:
    bool store(const std::string& key, const std::string& text, std::string& error);
    std::string key_;
    std::string text_;  // what the key holds
};
