#pragma once
// The answer of GET "/api/state" for one revision, shared by every reader of
// that revision: the document is held once, and compressed at most once,
// when the first reader that accepts Brotli asks for it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tarvo::server {

struct StateAnswer {
    StateAnswer(std::int64_t revision, std::string plain) : revision(revision), plain(std::move(plain)) {}
    const std::int64_t revision;
    const std::string plain;

private:
    friend std::shared_ptr<const std::string> brotli_body(const std::shared_ptr<const StateAnswer>& answer);
    friend bool brotli_ready(const StateAnswer& answer);
    mutable std::once_flag compressed_;
    mutable std::atomic<bool> ready_{false};  // compressed_ has run: brotli_body no longer waits
    mutable std::string brotli_;  // empty when compression failed
};

// The bodies to send; each keeps the whole answer alive while it is sent.
std::shared_ptr<const std::string> plain_body(const std::shared_ptr<const StateAnswer>& answer);
// None when the text could not be compressed. The first call compresses
// (tens of milliseconds on the group's register); others wait for it.
std::shared_ptr<const std::string> brotli_body(const std::shared_ptr<const StateAnswer>& answer);
// Whether brotli_body would answer without compressing or waiting.
bool brotli_ready(const StateAnswer& answer);

// Compresses the newest answer in the background right after its save, so
// the first reader after a save finds it ready, or waits only for the rest
// of it. An answer replaced before its turn is skipped.
class Compressor {
public:
    Compressor();
    ~Compressor();  // after the compression under way
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    void offer(std::shared_ptr<const StateAnswer> answer);

private:
    void run();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<const StateAnswer> next_;
    bool stop_ = false;
    std::thread worker_;
};

// Whether an Accept-Encoding header allows a Brotli answer ("br" or "*"
// without q=0).
bool accepts_brotli(std::string_view accept_encoding);

}  // namespace tarvo::server
