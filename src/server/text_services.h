#pragma once
// The three text helpers of the page, answered offline from rules kept in
// this program: the same input always gives the same answer.
#include <optional>
#include <string>
#include <string_view>

namespace tarvo::server {

// The longest text (in characters) that one helper call takes: a warning or
// a receipt line is a few sentences, a name or a job title a few words.
inline constexpr std::size_t kMaxServiceText = 5000;
// The sentence that refuses a text longer than that; none when all fit.
std::optional<std::string> refuse_long_text(std::string_view text);

// Lower case without accents (the Portuguese letters and the common Latin-1
// ones); other bytes stay as they are.
std::string fold(std::string_view text);

// "Masculino", "Feminino" or none: the job title's rule first (the same rule
// as the page's), then the first name's table.
std::optional<std::string> infer_gender(std::string_view name, std::string_view role);
std::optional<std::string> gender_from_role(std::string_view role);
std::optional<std::string> gender_from_first_name(std::string_view name);

// Tidies spacing, capitals and punctuation; `context` "receipt_reference"
// gives text that follows "referente a" (no capital, no final period).
std::string improve_text(std::string_view text, std::string_view context);

// One formal sentence about what the employee did, to follow the letter's
// "o colaborador mencionado" (the page adds that reference itself).
std::string warning_reason(std::string_view description, std::string_view gender);

}  // namespace tarvo::server
