#pragma once
// A small RAII layer over the SQLite C API: a connection, a prepared statement with bound
// parameters only, and a transaction guard. Failures throw store::Error with SQLite's extended
// result code and message. Columns are read by name with the storage-class rules of the store:
// NULL reads as the zero value (or absent for std::optional), a value of another storage class
// or text that is not UTF-8 is a decode error. SQLite would convert silently, so the storage
// class is checked before every conversion.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/store/error.h"

namespace veydrin::store::sql {

// How long a connection waits for another's lock before it fails busy.
inline constexpr int kLockWaitMs = 5000;

class Connection {
 public:
  // Opens read-write, creating a missing file (not its folder). The name is never read as a
  // URI; waits up to 5 s for locks; foreign keys on.
  static Connection open(const std::filesystem::path& path);
  // Opens an existing file read-only (never creates, never checkpoints it).
  static Connection open_read_only(const std::filesystem::path& path);
  // Adopts an open handle.
  explicit Connection(sqlite3* db) : db_(db) {}

  Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs one or more statements without parameters.
  void exec(const char* sql);
  // Runs a statement and answers whether it succeeded, for steps whose failure is expected.
  bool try_exec(const char* sql) noexcept;
  std::int64_t changes() const { return sqlite3_changes64(db_); }
  bool in_transaction() const { return !sqlite3_get_autocommit(db_); }
  sqlite3* handle() const { return db_; }

  // The error for the connection's last failed call.
  Error error() const;

 private:
  sqlite3* db_ = nullptr;
};

// "error returned from database: (code: {extended code}) {message}"
Error database_error(int extended_code, std::string_view message);

class Statement {
 public:
  Statement(Connection& connection, std::string_view sql);
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  // Parameters, 1-based, in placeholder order.
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::int32_t value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::nullopt_t);
  template <class T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, std::nullopt);
  }
  // Binds every argument in order, from parameter 1.
  template <class... A>
  Statement& bind_all(const A&... values) {
    int index = 0;
    (bind(++index, values), ...);
    return *this;
  }

  // Binds every argument in order from parameter 1, steps to the end and leaves the statement
  // ready for the next row: the way to run one statement over many rows. Texts are read where
  // they lie instead of being copied, which is safe because every binding is cleared before the
  // call returns, so nothing the caller owns is read after it.
  template <class... A>
  void run_with(const A&... values) {
    struct Borrowing {
      Statement& statement;
      explicit Borrowing(Statement& s) : statement(s) { statement.borrow_texts_ = true; }
      ~Borrowing() {
        statement.borrow_texts_ = false;
        statement.reset();
      }
    } borrowing(*this);
    bind_all(values...);
    run();
  }

  // Steps once: true when a row is ready.
  bool step();
  // Steps until done (a statement that returns no rows, or whose rows are not wanted).
  void run();
  // Ready for new parameters and another run.
  void reset();

  // A column of the rows, looked up once by its name (which it keeps, for errors), so that many
  // rows are read without a look-up per value; one the rows lack fails as each value is read.
  struct Column {
    int index = -1;
    std::string_view name;
  };
  Column column(std::string_view name) const { return {index_of(name), name}; }

  // Reading the current row by column.
  template <class T>
  T get(const Column& column) const;
  template <class T>
  T get(std::string_view column) const {
    return get<T>(this->column(column));
  }
  // The same, with `fallback` where the value cannot be decoded.
  template <class T>
  T get_or(const Column& column, T fallback) const {
    try {
      return get<T>(column);
    } catch (const Error&) {
      return fallback;
    }
  }
  template <class T>
  T get_or(std::string_view column, T fallback) const {
    return get_or<T>(this->column(column), std::move(fallback));
  }
  bool has_column(std::string_view column) const { return index_of(column) >= 0; }

 private:
  int index_of(std::string_view column) const;
  int require(const Column& column, int storage_class) const;  // -1 for NULL
  std::string text_at(const Column& column, int index) const;

  Connection* connection_;
  sqlite3_stmt* stmt_ = nullptr;
  int column_count_ = 0;
  // Read once: rows are read by column name, value by value.
  std::vector<std::string> column_names_;
  bool borrow_texts_ = false;  // while run_with binds: texts are not copied
};

template <>
std::string Statement::get<std::string>(const Column& column) const;
template <>
std::optional<std::string> Statement::get<std::optional<std::string>>(const Column& column) const;
template <>
std::int64_t Statement::get<std::int64_t>(const Column& column) const;
template <>
std::optional<std::int64_t> Statement::get<std::optional<std::int64_t>>(const Column& column) const;
template <>
std::int32_t Statement::get<std::int32_t>(const Column& column) const;
template <>
double Statement::get<double>(const Column& column) const;
template <>
std::optional<double> Statement::get<std::optional<double>>(const Column& column) const;
template <>
bool Statement::get<bool>(const Column& column) const;

// Rolls back unless committed. Immediate takes the write lock at once, so a read followed by
// writes cannot race another writer.
class Transaction {
 public:
  enum class Mode { Deferred, Immediate };
  explicit Transaction(Connection& connection, Mode mode = Mode::Deferred);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

}  // namespace veydrin::store::sql
