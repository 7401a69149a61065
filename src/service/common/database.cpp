/*
 * Runs SQL on one SQLite connection and copies the results out, so that rows outlive their
 * statement. Every value is bound as a parameter, and a failing call becomes an exception through
 * check. That reads the connection's latest error message, so it has to follow the failing call
 * directly.
 */
#include "service/common/database.h"

#include <sqlite3.h>

#include <stdexcept>

#include "base/handle.h"
#include "base/text.h"

namespace quorvane::service {
namespace {

constexpr int kBusyTimeoutMs = 2000;

// SQLITE_STATIC means that SQLite keeps only the pointer, so the text must live until the
// statement is finished. It does, because run binds, steps and finalizes within one call.
int bindParameter(sqlite3_stmt* statement, int index, const Database::Parameter& parameter) {
  if (const auto* number = std::get_if<int64_t>(&parameter)) {
    return sqlite3_bind_int64(statement, index, *number);
  }
  const auto text = std::get<std::string_view>(parameter);
  // A null pointer would bind NULL rather than the empty text.
  return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
}

Database::Row readRow(sqlite3_stmt* statement) {
  Database::Row row;
  for (int column = 0; column < sqlite3_column_count(statement); ++column) {
    // The text must be fetched before its length, since fetching may convert the value and change
    // its size. NULL comes back as a null pointer with length 0 and so reads as an empty string.
    const uint8_t* text = sqlite3_column_text(statement, column);
    row.columns.emplace_back(text, text + sqlite3_column_bytes(statement, column));
  }
  return row;
}

}  // namespace

int64_t Database::Row::integer(size_t column) const {
  // Text that does not parse, such as that of a NULL, counts as 0; a column that does not exist
  // throws.
  return parseInteger<int64_t>(text(column)).value_or(0);
}

Database::Database(const std::filesystem::path& file) : connection_(nullptr, sqlite3_close) {
  sqlite3* opened = nullptr;
  const int result = sqlite3_open(file.c_str(), &opened);
  // A failed open usually still yields a handle. Owning it before the check lets the error message
  // be read and the handle be closed.
  connection_.reset(opened);
  check(result == SQLITE_OK);
  sqlite3_busy_timeout(opened, kBusyTimeoutMs);
  // SQLite keeps foreign keys as a setting of the connection, so this has to run at each opening.
  runScript("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON");
}

std::vector<Database::Row> Database::run(Sql statement, Parameters parameters) {
  sqlite3_stmt* prepared = nullptr;
  check(sqlite3_prepare_v2(connection_.get(), statement.text, -1, &prepared, nullptr) == SQLITE_OK);
  // Finalizes the statement on every way out, including a failed bind or step.
  const Handle<sqlite3_stmt, sqlite3_finalize> owner(prepared);
  // SQLite numbers parameters from 1, hence the increment before use.
  int index = 0;
  for (const Parameter& parameter : parameters)
    check(bindParameter(prepared, ++index, parameter) == SQLITE_OK);

  std::vector<Row> rows;
  int step = 0;
  while ((step = sqlite3_step(prepared)) == SQLITE_ROW) rows.push_back(readRow(prepared));
  // The loop also ends on an error; the rows read so far are then dropped with the exception.
  check(step == SQLITE_DONE);
  return rows;
}

std::optional<Database::Row> Database::first(Sql statement, Parameters parameters) {
  // The statement runs to its end, so further rows are read too and then dropped.
  std::vector<Row> rows = run(statement, parameters);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

void Database::runScript(Sql script) {
  check(sqlite3_exec(connection_.get(), script.text, nullptr, nullptr, nullptr) == SQLITE_OK);
}

void Database::check(bool succeeded) const {
  if (!succeeded) throw std::runtime_error(concat("database: ", sqlite3_errmsg(connection_.get())));
}

}  // namespace quorvane::service
