#pragma once
// A value or the fixed sentence that explains why there is none. Commands
// answer with the sentence as it is; the underlying error is dropped.
#include <optional>
#include <string>
#include <utility>

namespace tarvo {

// What a successful Result<Done> carries: nothing but the success.
struct Done {};

template <class T>
struct Result {
    std::optional<T> value;
    std::string error;

    static Result success(T v) { return Result{std::move(v), {}}; }
    static Result failure(std::string message) { return Result{std::nullopt, std::move(message)}; }
    bool ok() const { return value.has_value(); }
};

}  // namespace tarvo
