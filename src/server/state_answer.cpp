/*
 * Builds the bodies of a shared StateAnswer and decides from Accept-Encoding whether Brotli may be
 * sent. The plain body is an aliasing shared_ptr into the answer. The Brotli body is compressed
 * once through the answer's once_flag, by either the first reader or the Compressor's worker
 * thread, and later callers reuse the stored bytes or wait for the call under way. Compressor
 * keeps only the latest offered answer in one slot, so an answer replaced before the worker takes
 * it is not compressed there.
 */
#include "server/state_answer.h"

#include <brotli/encode.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace tarvo::server {
namespace {

// Quality 5 compresses the register to about a hundredth of its size in a
// fraction of what sending it whole costs; higher ones cost many times more.
constexpr int kBrotliQuality = 5;

// Streamed out a piece at a time: a buffer of the largest compressed size
// would be as large as the document, zeroed and faulted in at every save,
// for an answer about a hundredth of it.
std::string compress(const std::string& text) {
    // The destructor frees the encoder on every return path, including the failure returns below.
    struct Encoder {
        BrotliEncoderState* state = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
        ~Encoder() { BrotliEncoderDestroyInstance(state); }
    } encoder;
    // Failing to create or configure the encoder yields an empty string, which brotli_body answers
    // as no Brotli body.
    if (!encoder.state || !BrotliEncoderSetParameter(encoder.state, BROTLI_PARAM_QUALITY, kBrotliQuality) ||
        !BrotliEncoderSetParameter(encoder.state, BROTLI_PARAM_MODE, BROTLI_MODE_TEXT) ||
        !BrotliEncoderSetParameter(encoder.state, BROTLI_PARAM_SIZE_HINT,
                                   static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX))))
        return {};
    std::string out;
    std::size_t available_in = text.size();
    const auto* next_in = reinterpret_cast<const std::uint8_t*>(text.data());
    while (!BrotliEncoderIsFinished(encoder.state)) {
        // With no output buffer the encoder keeps its output internally; BrotliEncoderTakeOutput
        // hands over each piece, and the loop runs until the stream reports it is finished.
        std::size_t available_out = 0;
        if (!BrotliEncoderCompressStream(encoder.state, BROTLI_OPERATION_FINISH, &available_in, &next_in,
                                         &available_out, nullptr, nullptr))
            return {};
        std::size_t size = 0;
        const std::uint8_t* piece = BrotliEncoderTakeOutput(encoder.state, &size);
        out.append(reinterpret_cast<const char*>(piece), size);
    }
    out.shrink_to_fit();
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "q=0", "q=0.0", "q=0.000": the coding is refused.
bool refused(std::string_view parameters) {
    while (!parameters.empty()) {
        const std::size_t semi = parameters.find(';');
        const std::string_view p = trimmed(parameters.substr(0, semi));
        if (p.size() >= 2 && (p[0] == 'q' || p[0] == 'Q') && p[1] == '=') {
            const std::string_view value = trimmed(p.substr(2));
            // Only the first q parameter decides: "q=0.000" holds only '0' and '.', so it is
            // refused, while "q=0.5" or an empty "q=" is not.
            return !value.empty() && value.find_first_not_of("0.") == std::string_view::npos;
        }
        if (semi == std::string_view::npos) break;
        parameters.remove_prefix(semi + 1);
    }
    return false;
}

}  // namespace

std::shared_ptr<const std::string> plain_body(const std::shared_ptr<const StateAnswer>& answer) {
    // Aliasing constructor: points at plain but shares ownership of the whole answer.
    return {answer, &answer->plain};
}

std::shared_ptr<const std::string> brotli_body(const std::shared_ptr<const StateAnswer>& answer) {
    std::call_once(answer->compressed_, [&] {
        answer->brotli_ = compress(answer->plain);
        answer->ready_.store(true, std::memory_order_release);
    });
    // An empty brotli_ means compression failed, answered as none.
    if (answer->brotli_.empty()) return nullptr;
    return {answer, &answer->brotli_};
}

bool brotli_ready(const StateAnswer& answer) { return answer.ready_.load(std::memory_order_acquire); }

Compressor::Compressor() : worker_([this] { run(); }) {}

Compressor::~Compressor() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void Compressor::offer(std::shared_ptr<const StateAnswer> answer) {
    {
        std::lock_guard lock(mutex_);
        next_ = std::move(answer);
    }
    wake_.notify_one();
}

void Compressor::run() {
    for (;;) {
        std::shared_ptr<const StateAnswer> answer;
        {
            std::unique_lock lock(mutex_);
            // stop_ is tested before next_, so an answer still waiting at shutdown is dropped.
            // Moving next_ out empties the slot for the next offer.
            wake_.wait(lock, [&] { return stop_ || next_; });
            if (stop_) return;
            answer = std::move(next_);
        }
        (void)brotli_body(answer);
    }
}

bool accepts_brotli(std::string_view header) {
    bool star = false, br = false, br_refused = false;
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        const std::string_view item = header.substr(0, comma);
        const std::size_t semi = item.find(';');
        const std::string_view name = trimmed(item.substr(0, semi));
        const bool no = semi != std::string_view::npos && refused(item.substr(semi + 1));
        if (same_name(name, "br")) (no ? br_refused : br) = true;
        if (name == "*" && !no) star = true;
        if (comma == std::string_view::npos) break;
        header.remove_prefix(comma + 1);
    }
    // "br;q=0, *" gives false, since refusing br outweighs the wildcard; "gzip, *" gives true;
    // "BR" matches ignoring case; "*;q=0" alone gives false.
    return !br_refused && (br || star);
}

}  // namespace tarvo::server
