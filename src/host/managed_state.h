#pragma once
// Shared host state, registered once per type and fetched by type.
#include <any>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <typeindex>

#include "common/result.h"
#include "host/arguments.h"

namespace tarvo {

class ManagedState {
public:
    template <class T>
    void manage(std::shared_ptr<T> value) {
        const auto [it, inserted] = values_.emplace(std::type_index(typeid(T)), std::move(value));
        if (!inserted) {
            // Two registrations of one type are a programming error of start-up.
            std::fprintf(stderr, "estado gerenciado registrado duas vezes: %s\n", typeid(T).name());
            std::abort();
        }
    }

    template <class T>
    std::shared_ptr<T> get() const {
        const auto it = values_.find(std::type_index(typeid(T)));
        if (it == values_.end()) return nullptr;
        return std::any_cast<std::shared_ptr<T>>(it->second);
    }

private:
    std::map<std::type_index, std::any> values_;
};

// The state argument `key` of `command`, or the host's message.
template <class T>
Result<std::shared_ptr<T>> state_argument(const ManagedState* state, std::string_view command,
                                          std::string_view key) {
    std::shared_ptr<T> value = state ? state->template get<T>() : nullptr;
    if (!value)
        return Result<std::shared_ptr<T>>::failure(argument_message(command, key, "estado não registrado"));
    return Result<std::shared_ptr<T>>::success(std::move(value));
}

}  // namespace tarvo
