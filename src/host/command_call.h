#pragma once
// One command call from the page, as the command handler receives it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

class ManagedState;
class TaskRuntime;

struct CommandAnswer {
    bool ok = false;
    std::string payload;  // JSON text of the value, or the error sentence
};

inline constexpr std::string_view kDroppedAnswer = "O comando terminou sem resposta.";

// Sends exactly one answer back. A responder destroyed without answering
// answers an error, so the page's promise never settles with undefined.
class Responder {
public:
    using Sink = std::function<void(CommandAnswer)>;

    Responder() = default;
    explicit Responder(Sink sink) : sink_(std::move(sink)) {}
    Responder(Responder&& other) noexcept : sink_(std::move(other.sink_)) { other.sink_ = nullptr; }
    Responder& operator=(Responder&& other) noexcept {
        if (this != &other) {
            drop();
            sink_ = std::move(other.sink_);
            other.sink_ = nullptr;
        }
        return *this;
    }
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    ~Responder() { drop(); }

    void resolve(std::string json) { send({true, std::move(json)}); }
    void reject(std::string message) { send({false, std::move(message)}); }
    bool answered() const { return !sink_; }

private:
    void send(CommandAnswer answer) {
        if (!sink_) return;
        Sink sink = std::move(sink_);
        sink_ = nullptr;
        sink(std::move(answer));
    }
    void drop() { send({false, std::string(kDroppedAnswer)}); }

    Sink sink_;
};

// Byte arrays that crossed the bridge as binary: `keys` is the JSON array of
// their argument keys, one per value, in order. They belong to the arguments
// object beside its JSON text and are read with it.
struct BinaryArguments {
    std::string keys;
    std::vector<std::vector<std::uint8_t>> values;

    bool empty() const { return keys.empty() && values.empty(); }
    std::size_t size() const {
        std::size_t total = keys.size();
        for (const auto& value : values) total += value.size();
        return total;
    }
};

struct CommandCall {
    std::string name;
    std::string args;    // the arguments object as JSON text
    std::string window;  // label of the calling window
    Responder responder;
    const ManagedState* state = nullptr;
    TaskRuntime* tasks = nullptr;
    BinaryArguments binary;  // the byte arrays that came beside `args`
    // When the call reached the host: deadlines count from here, not from
    // when a worker took the task.
    std::chrono::steady_clock::time_point arrived = std::chrono::steady_clock::now();
};

// The application's one command handler: true when it took the call.
using CommandHandler = std::function<bool(CommandCall&)>;

}  // namespace tarvo
