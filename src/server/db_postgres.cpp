// PostgreSQL backend (libpq): for installations that run several server
// instances on one shared database.
#include <libpq-fe.h>

#include "server/db.h"

namespace tarvo::server {
namespace {

// These are PostgreSQL type OIDs as reported by PQftype. query turns only columns of these four
// types into integers, and every other column type stays text.
constexpr unsigned kBoolOid = 16, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23;

// Connection trouble, exhausted resources (disk full: 53100), a read-only
// database (25006), shutdown or a lost serialisation race: try again later.
DbFailure classify(const char* sqlstate) {
    // A null sqlstate, which happens when there is no result or no SQLSTATE field, becomes empty,
    // and the next test treats empty as Unavailable.
    const std::string_view s = sqlstate ? sqlstate : "";
    // s.rfind(x, 0) == 0 tests whether s starts with x. For example, "08006" matches "08" and
    // becomes Unavailable, while "23505" fails every test here and falls through to Constraint.
    if (s.empty() || s.rfind("08", 0) == 0 || s.rfind("53", 0) == 0 || s.rfind("57", 0) == 0 ||
        s.rfind("58", 0) == 0 || s == "25006" || s == "40001" || s == "40P01")
        return DbFailure::Unavailable;
    if (s.rfind("23", 0) == 0) return DbFailure::Constraint;
    return DbFailure::Other;
}

// Lets ResultPtr call PQclear itself, so a result is freed even when run throws on a bad status.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// "?" → "$n"; the SQL of this program has no "?" inside literals.
std::string numbered(std::string_view sql) {
    std::string out;
    // The extra 8 bytes leave room for the digits that replace the first few placeholders;
    // std::string grows past that if it needs to.
    out.reserve(sql.size() + 8);
    // Placeholders are numbered from left to right, so "a=? AND b=?" becomes "a=$1 AND b=$2", and
    // the nth "?" is bound to params[n-1] in run.
    int n = 0;
    for (char c : sql) {
        if (c == '?') {
            out += '$';
            out += std::to_string(++n);
        } else
            out += c;
    }
    return out;
}

class PgConnection final : public Connection {
public:
    explicit PgConnection(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
        // A null conn_ means libpq could not allocate the connection, so there is no error message
        // to read from it.
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            const std::string what = conn_ ? PQerrorMessage(conn_) : "sem memória";
            // The constructor is about to throw, so the destructor will never run; the failed
            // connection has to be freed here.
            PQfinish(conn_);
            conn_ = nullptr;
            throw DbError(DbFailure::Unavailable, "postgres connect: " + what);
        }
        // Installs a no-op processor, so server notices are dropped instead of being printed by
        // libpq's default processor.
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    }
    ~PgConnection() override { PQfinish(conn_); }

    Rows query(std::string_view sql, const std::vector<Value>& params) override {
        const ResultPtr result = run(sql, params);
        Rows rows;
        const int count = PQntuples(result.get()), columns = PQnfields(result.get());
        rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            Row row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                // This check has to come first: PQgetvalue returns an empty string for a NULL
                // cell, which cannot be told apart from real empty text.
                if (PQgetisnull(result.get(), r, c)) {
                    row.emplace_back(std::monostate{});
                    continue;
                }
                const char* cell = PQgetvalue(result.get(), r, c);
                const unsigned type = PQftype(result.get(), c);
                // std::stoll throws if the text is not a number, but these columns arrive in text
                // format as plain decimals.
                if (type == kInt8Oid || type == kInt4Oid || type == kInt2Oid)
                    row.emplace_back(static_cast<std::int64_t>(std::stoll(cell)));
                else if (type == kBoolOid)
                    row.emplace_back(static_cast<std::int64_t>(cell[0] == 't'));
                else
                    row.emplace_back(std::string(cell, PQgetlength(result.get(), r, c)));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::int64_t execute(std::string_view sql, const std::vector<Value>& params) override {
        const ResultPtr result = run(sql, params);
        // PQcmdTuples returns an empty string for commands that report no count, such as BEGIN,
        // and that case returns 0.
        const char* changed = PQcmdTuples(result.get());
        return changed && *changed ? std::stoll(changed) : 0;
    }

    // Both begin and commit go through query, so a failed BEGIN or COMMIT is classified and thrown
    // just like any other statement.
    void begin() override { query("BEGIN", {}); }
    void commit() override { query("COMMIT", {}); }
    void rollback() noexcept override {
        // Sends ROLLBACK only on a live connection that is not idle, which includes a transaction
        // that has already failed. Any error is discarded so the method can stay noexcept.
        if (conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
            PQclear(PQexec(conn_, "ROLLBACK"));
    }
    bool usable() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

private:
    // Texts are passed as they are (a large document is not copied again);
    // numbers as their decimal text.
    ResultPtr run(std::string_view sql, const std::vector<Value>& params) {
        // numbers is sized up front and never grows, so the c_str() pointers stored in values stay
        // valid until PQexecParams returns.
        std::vector<std::string> numbers(params.size());
        // A slot that stays nullptr, such as a std::monostate parameter, is sent as SQL NULL.
        std::vector<const char*> values(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (const auto* s = std::get_if<std::string>(&params[i])) {
                // PostgreSQL would keep the text only up to it: never store a cut text.
                if (s->find('\0') != std::string::npos)
                    throw DbError(DbFailure::Other, "postgres: text parameter with a NUL character");
                values[i] = s->c_str();
            } else if (const auto* r = std::get_if<TextRef>(&params[i])) {
                values[i] = r->text.data();
            } else if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
                numbers[i] = std::to_string(*n);
                values[i] = numbers[i].c_str();
            }
        }
        const std::string text = numbered(sql);
        // Passing null types lets the server infer every parameter's type; null lengths and
        // formats plus the final 0 mean text in both directions, which is the form query parses.
        ResultPtr result(PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                                      nullptr, nullptr, 0));
        // A null result means libpq ran out of memory, so it is handled as a fatal error.
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* sqlstate = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
            const std::string what = PQerrorMessage(conn_);
            // A connection that has dropped counts as Unavailable whatever the SQLSTATE says.
            throw DbError(PQstatus(conn_) == CONNECTION_BAD ? DbFailure::Unavailable : classify(sqlstate),
                          "postgres: " + what);
        }
        return result;
    }

    PGconn* conn_;
};

}  // namespace

// The factory captures conninfo by value, so Database can open new connections whenever it needs
// them, and each one throws Unavailable if it cannot connect.
std::unique_ptr<Database> open_postgres(const std::string& conninfo, std::size_t max_connections) {
    return std::make_unique<Database>(
        Dialect::Postgres, [conninfo] { return std::make_unique<PgConnection>(conninfo); }, max_connections);
}

}  // namespace tarvo::server
