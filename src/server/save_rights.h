#pragma once
// What an operator's save of the state document may change. Every user reads
// the whole document (the page needs it), but an operator may only change the
// records that one of its modules writes and that belong to one of its
// stores; docs/operator-saves.md lists them. Administrators change anything.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "server/db.h"
#include "server/queries.h"
#include "server/state_text.h"

namespace tarvo::server {

// The sentence that refuses `sent` replacing `stored` for `user`, or none
// when the user may save it. Both are state documents (objects).
std::optional<std::string> save_refusal(const nlohmann::json& stored, const nlohmann::json& sent,
                                        const UserRecord& user);

// The same decision from the indexes of both texts, reading only the records
// whose bytes differ.
std::optional<std::string> save_refusal(const DocumentIndex& stored, const DocumentIndex& sent,
                                        const UserRecord& user);

// The index of the stored document of one revision, kept from one save to
// the next so that an operator's save reads nothing back.
struct StoredIndex {
    std::int64_t revision = -1;
    std::optional<DocumentIndex> index;  // none: the stored text is not one the reader takes
};

// The same check for a save of `user` on `revision` with the validated
// document text `document`, against the stored document; none for
// administrators. When the stored revision is no longer the one sent, the
// save is refused as a conflict anyway and nothing is checked here.
std::optional<std::string> refuse_operator_save(Database& db, const UserRecord& user, std::int64_t revision,
                                                std::string_view document);
// With the index of the sent text and the stored one of `revision` when
// known (`stored` is filled from the database otherwise).
std::optional<std::string> refuse_operator_save(Database& db, const UserRecord& user, std::int64_t revision,
                                                const StateText& text, StoredIndex& stored);

}  // namespace tarvo::server
