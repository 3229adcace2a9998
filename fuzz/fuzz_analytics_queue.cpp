// Feeds arbitrary bytes to the analytics queue as the text of its storage (a damaged or foreign
// file in the data folder), then queues and acknowledges an event: every event it keeps has an
// id, what it stores is what it holds, and nothing of it breaks an upload's batch.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/io/dev_log.hpp"
#include "platform/services/analytics_queue.hpp"

namespace {
struct MemoryStorage : QueueStorage {
    std::string text;
    bool read(std::string& out, std::string&) override {
        out = text;
        return true;
    }
    bool append(std::string_view lines, std::string&) override {
        text.append(lines);
        return true;
    }
    bool replace(std::string_view t, std::string&) override {
        text.assign(t);
        return true;
    }
    std::optional<std::string> setAside() override { return std::string("aside"); }
    std::string name() const override { return "memory"; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DevLog log;
    log.toStderr = false;
    auto storage = std::make_unique<MemoryStorage>();
    storage->text.assign(reinterpret_cast<const char*>(data), size);
    MemoryStorage& kept = *storage;
    AnalyticsQueue queue(std::move(storage), log, {50, 4096});
    std::string id = queue.push("{\"name\":\"Launched\"}");
    std::size_t bytes = 0;
    std::string text;
    for (const QueuedEvent& e : queue.events()) {
        if (AnalyticsQueue::idOfLine(e.line) != e.id || e.line.find('\n') != std::string::npos) std::abort();
        bytes += e.line.size() + 1;
        text += e.line + "\n";
    }
    if (bytes != queue.bytes() || text != kept.text || queue.events().back().id != id) std::abort();
    queue.removeAcknowledged({queue.events().front().id});
    return 0;
}
