/*
 * Wraps a prepared SQLite statement through its cycle of bind, step, read and reset. SQLite's
 * result codes from preparing, binding and stepping end up in Fail, which marks the statement
 * failed and reports it. From then on Step refuses to run until Reset clears the mark. Columns are
 * read straight from SQLite, so they need a Step that returned true.
 */
#include "Platform/Database/SqlStatement.h"

#include <sqlite3.h>

#include <utility>

#include "Platform/Engine/Log.h"

namespace Platform::Database {

SqlStatement::SqlStatement(sqlite3* db, std::string_view sql, ErrorHandler onError, sqlite3_stmt* kept)
    : db_(db), stmt_(kept), onError_(std::move(onError)) {
    if (stmt_) return;
    // The null tail means text after the first statement is ignored.
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        Fail(rc, "cannot prepare a statement");
    }
}

SqlStatement::~SqlStatement() { sqlite3_finalize(stmt_); }

void SqlStatement::Fail(int code, const char* what) {
    // Marked before the handler runs, so the statement reads as failed even if the handler throws.
    failed_ = true;
    if (onError_) return onError_(code, what);
    Engine::Log::Error(std::string("[SQLite] ") + what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code)));
}

void SqlStatement::Check(int code, const char* what) {
    if (code != SQLITE_OK) Fail(code, what);
}

SqlStatement& SqlStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer need not last until
    // Step.
    if (stmt_) Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT), "cannot bind a value");
    return *this;
}

SqlStatement& SqlStatement::Bind(int index, std::int64_t value) {
    if (stmt_) Check(sqlite3_bind_int64(stmt_, index, value), "cannot bind a value");
    return *this;
}

SqlStatement& SqlStatement::Bind(int index, double value) {
    if (stmt_) Check(sqlite3_bind_double(stmt_, index, value), "cannot bind a value");
    return *this;
}

SqlStatement& SqlStatement::Bind(int index, std::optional<double> value) {
    if (stmt_) Check(value ? sqlite3_bind_double(stmt_, index, *value) : sqlite3_bind_null(stmt_, index), "cannot bind a value");
    return *this;
}

bool SqlStatement::Step() {
    if (!Ok()) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail(rc, "a statement failed");
    return false;
}

bool SqlStatement::Run() {
    while (Step()) {
    }
    return Ok();
}

void SqlStatement::Reset() {
    if (!stmt_) return;
    // The code returned here repeats the last step's error, which Step has already reported.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    failed_ = false;
}

std::string SqlStatement::Text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The byte count is asked after the text, as the conversion can change it, and it keeps
    // embedded zeros. NULL reads as an empty string.
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::int64_t SqlStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

double SqlStatement::Double(int column) const { return sqlite3_column_double(stmt_, column); }

std::optional<double> SqlStatement::OptionalDouble(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(stmt_, column);
}

int SqlStatement::Changes() const { return db_ ? sqlite3_changes(db_) : 0; }

sqlite3_stmt* SqlStatement::Release() {
    Reset();
    // Ownership moves to the caller; the destructor then finalizes null, which does nothing.
    return std::exchange(stmt_, nullptr);
}

}  // namespace Platform::Database
