// One SQLite statement: prepared on construction, finalized on destruction, with typed binds
// and columns. Every failing call (prepare, bind, step) goes to one error handler with the
// SQLite code and what was being done; without a handler of the caller's it is logged with
// SQLite's message, and the statement reads as failed (Ok() false; Step() false), so a caller
// that only checks Ok() never runs on with half a statement. A handler may throw (the hub store
// turns codes into its own errors).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Platform::Database {

class SqlStatement {
public:
    using ErrorHandler = std::function<void(int code, const std::string& what)>;

    // Prepares `sql`, or takes over `kept`, the same text prepared earlier by a caller that
    // keeps statements between uses (see Release).
    SqlStatement(sqlite3* db, std::string_view sql, ErrorHandler onError = {}, sqlite3_stmt* kept = nullptr);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool Ok() const { return stmt_ != nullptr && !failed_; }

    // Parameters count from 1.
    SqlStatement& Bind(int index, std::string_view text);
    SqlStatement& Bind(int index, std::int64_t value);
    SqlStatement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    SqlStatement& Bind(int index, long long value) { return Bind(index, static_cast<std::int64_t>(value)); }
    SqlStatement& Bind(int index, double value);
    SqlStatement& Bind(int index, std::optional<double> value);

    // True while a row is there; false when done or failed (Ok() tells which).
    bool Step();
    // Steps to the end; true when it finished without an error.
    bool Run();
    // Back to before the first step, bindings cleared (ends a read's snapshot).
    void Reset();

    // Columns count from 0.
    std::string Text(int column) const;
    std::int64_t Int(int column) const;
    double Double(int column) const;
    std::optional<double> OptionalDouble(int column) const;

    // Rows changed by the last step of this statement's connection.
    int Changes() const;
    // Hands the prepared statement back (reset) to a caller that keeps it; this one is empty.
    sqlite3_stmt* Release();

private:
    void Check(int code, const char* what);
    void Fail(int code, const char* what);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    ErrorHandler onError_;
    bool failed_ = false;
};

}  // namespace Platform::Database
