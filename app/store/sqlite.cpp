#include "app/store/sqlite.h"

#include "app/store/table_writes.h"
#include "core/text/utf8.h"

namespace veydrin::store {

Error decode_error(std::string_view column, std::string_view cause) {
  std::string text = "error occurred while decoding column \"";
  text += column;
  text += "\": ";
  text += cause;
  return Error(text);
}

bool Error::locked() const {
  const int primary = sqlite_code_ & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool Error::full() const { return (sqlite_code_ & 0xff) == SQLITE_FULL; }

namespace sql {
namespace {

std::string_view storage_class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "INTEGER";
    case SQLITE_FLOAT:
      return "REAL";
    case SQLITE_TEXT:
      return "TEXT";
    case SQLITE_BLOB:
      return "BLOB";
    default:
      return "NULL";
  }
}

// A relative name that starts with "file:" would be read as a URI where SQLite is built with
// URI names on; "./" keeps it a plain file name.
std::string plain_file_name(const std::filesystem::path& path) {
  std::string name = path.string();
  if (name.starts_with("file:")) name.insert(0, "./");
  return name;
}

Connection open_with(const std::filesystem::path& path, int flags) {
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(plain_file_name(path).c_str(), &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
  Connection connection(db);  // closes the handle on every path
  if (rc != SQLITE_OK) {
    if (!db) throw database_error(rc, sqlite3_errstr(rc));
    throw connection.error();
  }
  sqlite3_busy_timeout(db, kLockWaitMs);
  return connection;
}

}  // namespace

Error database_error(int extended_code, std::string_view message) {
  std::string text = "error returned from database: (code: ";
  text += std::to_string(extended_code);
  text += ") ";
  text += message;
  return Error(text, extended_code);
}

Connection Connection::open(const std::filesystem::path& path) {
  Connection connection = open_with(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  watch_table_writes(connection.db_);
  connection.exec("PRAGMA foreign_keys = ON");
  return connection;
}

Connection Connection::open_read_only(const std::filesystem::path& path) {
  return open_with(path, SQLITE_OPEN_READONLY);
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    unwatch_table_writes(db_);
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Connection::~Connection() {
  unwatch_table_writes(db_);
  sqlite3_close_v2(db_);
}

Error Connection::error() const { return database_error(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)); }

void Connection::exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw error();
}

bool Connection::try_exec(const char* sql) noexcept {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Statement::Statement(Connection& connection, std::string_view sql) : connection_(&connection) {
  if (sqlite3_prepare_v2(connection.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
    throw connection.error();
  column_count_ = sqlite3_column_count(stmt_);
  column_names_.reserve(static_cast<std::size_t>(column_count_));
  for (int i = 0; i < column_count_; ++i) {
    const char* name = sqlite3_column_name(stmt_, i);
    column_names_.emplace_back(name ? name : "");
  }
}

Statement::Statement(Statement&& other) noexcept
    : connection_(other.connection_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      column_count_(other.column_count_),
      column_names_(std::move(other.column_names_)) {}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::string_view value) {
  if (sqlite3_bind_text64(stmt_, index, value.data(), value.size(), borrow_texts_ ? SQLITE_STATIC : SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK)
    throw connection_->error();
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) throw connection_->error();
  return *this;
}

Statement& Statement::bind(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) throw connection_->error();
  return *this;
}

Statement& Statement::bind(int index, std::nullopt_t) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) throw connection_->error();
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Error error = connection_->error();
  sqlite3_reset(stmt_);
  throw error;
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::index_of(std::string_view column) const {
  for (std::size_t i = 0; i < column_names_.size(); ++i) {
    if (column == column_names_[i]) return static_cast<int>(i);
  }
  return -1;
}

int Statement::require(const Column& column, int storage_class) const {
  const int index = column.index;
  if (index < 0) throw decode_error(column.name, "no such column in the row");
  int type = sqlite3_column_type(stmt_, index);
  if (type == SQLITE_NULL) return -1;
  if (type != storage_class) {
    std::string cause = "mismatched types; expected ";
    cause += storage_class_name(storage_class);
    cause += ", found ";
    cause += storage_class_name(type);
    throw decode_error(column.name, cause);
  }
  return index;
}

std::string Statement::text_at(const Column& column, int index) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  std::string_view text(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
  if (!text::is_valid_utf8(text)) throw decode_error(column.name, "invalid utf-8 sequence");
  return std::string(text);
}

template <>
std::string Statement::get<std::string>(const Column& column) const {
  int index = require(column, SQLITE_TEXT);
  return index < 0 ? std::string() : text_at(column, index);
}

template <>
std::optional<std::string> Statement::get<std::optional<std::string>>(const Column& column) const {
  int index = require(column, SQLITE_TEXT);
  if (index < 0) return std::nullopt;
  return text_at(column, index);
}

template <>
std::int64_t Statement::get<std::int64_t>(const Column& column) const {
  int index = require(column, SQLITE_INTEGER);
  return index < 0 ? 0 : sqlite3_column_int64(stmt_, index);
}

template <>
std::optional<std::int64_t> Statement::get<std::optional<std::int64_t>>(const Column& column) const {
  int index = require(column, SQLITE_INTEGER);
  if (index < 0) return std::nullopt;
  return sqlite3_column_int64(stmt_, index);
}

template <>
std::int32_t Statement::get<std::int32_t>(const Column& column) const {
  std::int64_t value = get<std::int64_t>(column);
  if (value < INT32_MIN || value > INT32_MAX)
    throw decode_error(column.name, "integer out of range for a 32-bit integer");
  return static_cast<std::int32_t>(value);
}

template <>
double Statement::get<double>(const Column& column) const {
  int index = require(column, SQLITE_FLOAT);
  return index < 0 ? 0.0 : sqlite3_column_double(stmt_, index);
}

template <>
std::optional<double> Statement::get<std::optional<double>>(const Column& column) const {
  int index = require(column, SQLITE_FLOAT);
  if (index < 0) return std::nullopt;
  return sqlite3_column_double(stmt_, index);
}

template <>
bool Statement::get<bool>(const Column& column) const {
  return get<std::int64_t>(column) != 0;
}

Transaction::Transaction(Connection& connection, Mode mode) : connection_(connection) {
  connection.exec(mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  if (open_) connection_.try_exec("ROLLBACK");
}

void Transaction::commit() {
  connection_.exec("COMMIT");
  open_ = false;
}

}  // namespace sql
}  // namespace veydrin::store
