#pragma once
// The last-resort trace: an exception that nothing caught is written to the start-up log as
// "panic at {file}:{line}: {message}" and the process ends with exit code 101.
#include <exception>
#include <source_location>
#include <stdexcept>
#include <string>

namespace veydrin::shell {

// A fault the program cannot go on from, with the place where it was raised.
class Panic : public std::runtime_error {
 public:
  Panic(const std::string& message, std::source_location where) : std::runtime_error(message), where_(where) {}
  const std::source_location& where() const { return where_; }

 private:
  std::source_location where_;
};

[[noreturn]] void panic(const std::string& message, std::source_location where = std::source_location::current());

// The log line for an exception: its place when it is a Panic ("unknown:0" otherwise) and its
// text, or "unknown panic payload" for something that is not an exception.
std::string panic_line(std::exception_ptr error);

// Makes std::terminate write the panic line and end the process with exit code 101.
void install_panic_logger();

inline constexpr int panic_exit_code = 101;

}  // namespace veydrin::shell
