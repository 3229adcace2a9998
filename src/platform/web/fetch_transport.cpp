// The browser's analytics transport: fetch, run by the page beside the game's frames (see
// library_analytics_upload.js). The game only starts a request and later asks whether it ended.
#include <chrono>
#include <cstdlib>

#include "platform/services/analytics_transport.hpp"

extern "C" {
void ludo_js_upload_post(const char* address, const char* body, int timeoutMs, int maxAnswer);
int ludo_js_upload_finished();
char* ludo_js_upload_take(int* ok, int* status);
}

namespace {
class FetchTransport : public AnalyticsTransport {
public:
    void post(const std::string& address, std::string body) override {
        ludo_js_upload_post(address.c_str(), body.c_str(),
                            static_cast<int>(std::chrono::milliseconds(kTimeout).count()),
                            static_cast<int>(kMaxAnswerBytes));
    }
    bool finished() const override { return ludo_js_upload_finished() != 0; }
    Result take() override {
        int ok = 0, status = 0;
        char* error = ludo_js_upload_take(&ok, &status);
        Result r{ok != 0, status, error ? error : ""};
        std::free(error);
        return r;
    }
    // A page cannot wait: its requests end only when the page's own turn comes.
    bool waitFinished(std::chrono::milliseconds) override { return finished(); }
};
}  // namespace

std::unique_ptr<AnalyticsTransport> makeAnalyticsTransport() { return std::make_unique<FetchTransport>(); }
