#pragma once
#include <string_view>

namespace tarvo {

// The answer of commands this version does not carry yet.
inline constexpr std::string_view kNotAvailable = "Este recurso ainda não está disponível nesta versão.";

}  // namespace tarvo
