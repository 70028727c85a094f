#include "app/shell/panic.h"

#include <cstdlib>

#include "app/base/startup_log.h"

namespace veydrin::shell {

void panic(const std::string& message, std::source_location where) { throw Panic(message, where); }

std::string panic_line(std::exception_ptr error) {
  std::string place = "unknown:0";
  std::string message = "unknown panic payload";
  try {
    if (error) std::rethrow_exception(error);
  } catch (const Panic& p) {
    place = std::string(p.where().file_name()) + ":" + std::to_string(p.where().line());
    message = p.what();
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  return "panic at " + place + ": " + message;
}

void install_panic_logger() {
  std::set_terminate([] {
    base::log_startup_event(panic_line(std::current_exception()));
    std::_Exit(panic_exit_code);
  });
}

}  // namespace veydrin::shell
