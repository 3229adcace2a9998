#pragma once
#include <string>

#include "platform/io/save_slot.hpp"

// A save slot kept in the browser's local storage under one key. Storage replaces a value
// whole, so a page closed at any moment keeps the old text or the new one.
class LocalStorageSaveSlot : public SaveSlot {
public:
    explicit LocalStorageSaveSlot(std::string key) : key_(std::move(key)) {}
    std::optional<std::string> read() const override;
    bool write(const std::string& text, std::string& error) override;
    void remove() override;
    std::string setAside() override;

private:
    std::string key_;
};
