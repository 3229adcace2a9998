// The desktop's analytics transport: libcurl on a thread of its own. The thread sees only the
// request it is handed (address and body, copies) and the result it hands back; the game's
// thread looks at an atomic flag to learn that a result is waiting. At the end, the request
// still running is cut off at once (the queue keeps its events for the next run).
#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/services/analytics_transport.hpp"

namespace {

struct Request {
    std::string address;
    std::string body;
};

// post() leaves a request in request_, serve() picks it up on the thread and puts the outcome in
// result_, and take() empties it. mutex_ guards request_, result_ and stop_; finished_ repeats
// whether a result waits, so the game's thread can ask without locking.
class CurlTransport : public AnalyticsTransport {
public:
    CurlTransport() {
        static std::once_flag global;
        std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        // Started in the body, when the members serve() uses are all constructed; thread_ is
        // declared before the mutex and the flags, so an initialiser would start it too early.
        thread_ = std::thread([this] { serve(); });
    }

    ~CurlTransport() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        // The thread may be waiting for a request or polling inside libcurl, and each needs its
        // own wake-up. Without the second, join() could wait out the one-second poll. multi_ is
        // freed only after the join, as the thread uses it until then.
        wake_.notify_all();
        if (multi_) curl_multi_wakeup(multi_);
        thread_.join();
        if (multi_) curl_multi_cleanup(multi_);
    }

    void post(const std::string& address, std::string body) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_.store(false);
            result_.reset();
            request_ = Request{address, std::move(body)};
        }
        wake_.notify_all();
    }

    bool finished() const override { return finished_.load(std::memory_order_acquire); }

    Result take() override {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.store(false);
        // With nothing posted or finished, the caller gets a failed result instead of an empty
        // optional.
        Result r = result_.value_or(Result{false, 0, "no request"});
        result_.reset();
        return r;
    }

    bool waitFinished(std::chrono::milliseconds limit) override {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers a result that came before the wait as well as spurious wake-ups.
        // The result stays in place for take().
        return done_.wait_for(lock, limit, [this] { return result_.has_value(); });
    }

private:
    void serve() {
        for (;;) {
            Request request;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || request_.has_value(); });
                // Stopping wins over a request that is waiting, which is then never sent.
                if (stop_) return;
                request = std::move(*request_);
                request_.reset();
            }
            // Sent without the lock: stopping() takes the same mutex, so holding it here would
            // deadlock, and post() or the destructor would be held up for the whole transfer.
            Result result = send(request);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stop_) return;
                result_ = std::move(result);
                finished_.store(true, std::memory_order_release);
            }
            done_.notify_all();
        }
    }

    static std::size_t keepAnswer(char* data, std::size_t size, std::size_t count, void* user) {
        auto* answer = static_cast<std::string*>(user);
        // Returning anything other than n makes libcurl fail with CURLE_WRITE_ERROR, which send()
        // reports as an answer too large. With 65000 bytes held, a piece of 536 still fits and one
        // of 537 does not.
        const std::size_t n = size * count;
        // Past the limit the transfer is cut off and fails: the answer is never held whole.
        if (answer->size() + n > kMaxAnswerBytes) return 0;
        answer->append(data, n);
        return n;
    }

    Result send(const Request& request) {
        Result result;
        CURL* easy = curl_easy_init();
        if (!easy || !multi_) return {false, 0, "cannot start a request"};
        std::string answer;
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
        curl_easy_setopt(easy, CURLOPT_URL, request.address.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https,http");
        // A redirect comes back as its own 3xx status and so counts as a failure; the events go to
        // no address but the one given.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // The loopback is never reached through a proxy the environment names.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl keeps only the pointer, so the request must outlive the transfer. The explicit
        // size spares it from looking for a terminating zero.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransport::keepAnswer);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::chrono::milliseconds(kConnectTimeout).count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(std::chrono::milliseconds(kTimeout).count()));
        // Keeps libcurl from using signals for timeouts, which is unsafe in a program with several
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_multi_add_handle(multi_, easy);

        int running = 1;
        // The multi interface is used for a single request because its poll can be woken from
        // another thread, so the destructor can cut a transfer short.
        while (running > 0 && !stopping()) {
            if (curl_multi_perform(multi_, &running) != CURLM_OK) break;
            if (running > 0) curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        // This value stands when the loop was left before the transfer ended, so a request cut off
        // is never taken for a success.
        CURLcode code = CURLE_ABORTED_BY_CALLBACK;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) code = msg->data.result;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
        // The result code and status are read before this, as they belong to the handle. The
        // header list is freed last because libcurl does not copy it.
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);

        // The transfer's code is looked at before the status, since a 200 can arrive and the rest
        // of the answer still time out.
        if (code == CURLE_WRITE_ERROR)
            result.error = "its answer is larger than 64 KiB";
        else if (code != CURLE_OK)
            result.error = curl_easy_strerror(code);
        else if (result.status < 200 || result.status > 299)
            result.error = "it answered " + std::to_string(result.status);
        result.ok = code == CURLE_OK && result.status >= 200 && result.status <= 299;
        return result;
    }

    bool stopping() {
        std::lock_guard<std::mutex> lock(mutex_);
        return stop_;
    }

    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;  // a request or the end
    std::condition_variable done_;  // a result
    bool stop_ = false;
    std::optional<Request> request_;
    std::optional<Result> result_;
    std::atomic<bool> finished_{false};
};

}  // namespace

std::unique_ptr<AnalyticsTransport> makeAnalyticsTransport() { return std::make_unique<CurlTransport>(); }
