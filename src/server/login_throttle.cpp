#include "server/login_throttle.h"

#include <algorithm>

#include "server/queries.h"

namespace tarvo::server {
namespace {

constexpr std::size_t kMaxAddress = 64;  // an IPv6 text with a zone fits

struct Count {
    std::int64_t failures = 0;
    std::int64_t last_failure = 0;
    std::int64_t blocked_until = 0;
};

Count lock_count(Connection& c, const std::string& subject, std::int64_t now) {
    // One statement makes the row, or locks the one there, and reads it: an
    // insert followed by a locking read would find nothing when another
    // attempt pruned or released the row in between. The no-op update takes
    // the row lock, so that two attempts on a subject queue behind each other
    // (SQLite's write transaction already does).
    const Rows rows = c.query(
        "INSERT INTO login_failures (subject, failures, last_failure, blocked_until) VALUES (?, 0, ?, 0) "
        "ON CONFLICT (subject) DO UPDATE SET failures = login_failures.failures "
        "RETURNING failures, last_failure, blocked_until",
        {subject, now});
    const Row& row = rows.at(0);
    return {as_int(row.at(0)), as_int(row.at(1)), as_int(row.at(2))};
}

// Rows of subjects quiet for an hour say nothing any more. Last in its
// transaction and never waiting for a row another attempt holds, so that two
// attempts cannot wait for each other.
void prune(Connection& c, Dialect dialect, std::int64_t now) {
    if (dialect == Dialect::Postgres)
        c.query("DELETE FROM login_failures WHERE subject IN (SELECT subject FROM login_failures "
                "WHERE last_failure < ? AND blocked_until <= ? FOR UPDATE SKIP LOCKED)",
                {now - kQuietSeconds, now});
    else
        c.query("DELETE FROM login_failures WHERE last_failure < ? AND blocked_until <= ?", {now - kQuietSeconds, now});
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

bool trusted(const std::vector<std::string>& proxies, std::string_view address) {
    return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
}

}  // namespace

LoginSubjects login_subjects(std::string_view address, std::string_view username) {
    const std::string key = username_key(username);
    const std::string where(address.substr(0, kMaxAddress));
    return {"p:" + where + "|" + key, "a:" + where, "u:" + key};
}

std::int64_t wait_after(std::int64_t failures, std::int64_t free) {
    if (failures < free) return 0;
    const std::int64_t over = std::min<std::int64_t>(failures - free, 6);
    return std::min<std::int64_t>(15LL << over, 900);
}

Reservation reserve_attempt(Connection& c, Dialect dialect, const LoginSubjects& subjects, std::int64_t now,
                            const ThrottleLimits& limits) {
    struct Subject {
        const std::string& name;
        std::int64_t free;
        Count count;
    };
    // Always in this order: every attempt locks the rows in the same order.
    Subject all[] = {{subjects.pair, limits.pair_free, {}},
                     {subjects.address, limits.address_free, {}},
                     {subjects.name, limits.name_ceiling, {}}};
    for (Subject& s : all) s.count = lock_count(c, s.name, now);
    Subject &pair = all[0], &address = all[1], &name = all[2];
    const bool pair_failed = pair.count.failures > 0 && now - pair.count.last_failure < kQuietSeconds;
    const std::int64_t blocked = std::max({pair.count.blocked_until, address.count.blocked_until,
                                           pair_failed ? name.count.blocked_until : std::int64_t{0}});
    Reservation out;
    out.at = now;
    if (blocked > now) {
        prune(c, dialect, now);
        out.wait = blocked - now;
        return out;
    }
    out.address = {address.count.last_failure, address.count.blocked_until, 0};
    out.name = {name.count.last_failure, name.count.blocked_until, 0};
    for (Subject& s : all) {
        const std::int64_t failures = (now - s.count.last_failure >= kQuietSeconds ? 0 : s.count.failures) + 1;
        const std::int64_t wait = wait_after(failures, s.free);
        const std::int64_t until = wait > 0 ? now + wait : std::int64_t{0};
        c.query("UPDATE login_failures SET failures = ?, last_failure = ?, blocked_until = ? WHERE subject = ?",
                {failures, now, until, s.name});
        if (&s == &address) out.address.blocked_by_attempt = until;
        if (&s == &name) out.name.blocked_by_attempt = until;
    }
    prune(c, dialect, now);
    return out;
}

void release_attempt(Connection& c, const LoginSubjects& subjects, const Reservation& reservation) {
    c.query("DELETE FROM login_failures WHERE subject = ?", {subjects.pair});
    const auto undo = [&](const std::string& subject, const Reservation::Before& before) {
        c.query(
            "UPDATE login_failures SET failures = failures - 1, "
            "last_failure = CASE WHEN last_failure = ? THEN ? ELSE last_failure END, "
            "blocked_until = CASE WHEN blocked_until = ? THEN ? ELSE blocked_until END "
            "WHERE subject = ? AND failures > 0",
            {reservation.at, before.last_failure, before.blocked_by_attempt, before.blocked_until, subject});
    };
    undo(subjects.address, reservation.address);
    undo(subjects.name, reservation.name);
}

std::string client_address(std::string_view remote, std::string_view forwarded_for,
                           const std::vector<std::string>& trusted_proxies) {
    if (forwarded_for.empty() || !trusted(trusted_proxies, remote)) return std::string(remote);
    // Each proxy appends the address it was reached from: the last entry that
    // none of ours wrote is the client.
    std::vector<std::string> entries;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = forwarded_for.find(',', at);
        std::string entry = trimmed(forwarded_for.substr(at, comma == std::string_view::npos ? comma : comma - at));
        if (!entry.empty()) entries.push_back(entry.substr(0, kMaxAddress));
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    std::string client(remote);
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        client = *entry;
        if (!trusted(trusted_proxies, *entry)) break;
    }
    return client;
}

}  // namespace tarvo::server
