#include "app/base/startup_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/env/environment.h"
#include "core/text/utf8.h"
#include "platform/known_folders.h"

namespace veydrin::base {
namespace fs = std::filesystem;

namespace {

std::atomic<std::int64_t> startup_mono_ns{-1};

std::int64_t mono_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool append_line(const fs::path& file, const std::string& line) {
  std::error_code ec;
  const fs::path parent = file.parent_path();
  // The temporary folder is shared with every user of the machine: only a private folder will do.
  if (parent == private_temp_log_dir()) {
    if (!platform::private_temp_dir(platform::known_folders().temp)) return false;
  } else if (!parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) return false;
  }
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return ok;
}

}  // namespace

void mark_startup() {
  std::int64_t unset = -1;
  startup_mono_ns.compare_exchange_strong(unset, mono_now_ns());
}

namespace {

// The length of the valid UTF-8 sequence at message[i]; 0 when the bytes there are not one.
std::size_t utf8_sequence_at(std::string_view message, std::size_t i) {
  const auto lead = static_cast<unsigned char>(message[i]);
  const std::size_t n = lead < 0xc0 ? 0 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf8 ? 4 : 0;
  if (n == 0 || i + n > message.size() || !text::is_valid_utf8(message.substr(i, n))) return 0;
  return n;
}

}  // namespace

std::string quote_log_value(std::string_view value) {
  std::string quoted;
  quoted.reserve(value.size());
  for (char c : value) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return escape_log_message(quoted);
}

std::string escape_log_message(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(message[i]);
    if (c >= 0x80 && utf8_sequence_at(message, i) == 0) {
      // A stray byte is shown, not written: the log stays valid UTF-8 for its readers.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else if (c == 0xc2 && i + 1 < message.size() && static_cast<unsigned char>(message[i + 1]) == 0x85) {
      out += "\\u{85}";  // NEL
      ++i;
    } else if (c == 0xe2 && i + 2 < message.size() && static_cast<unsigned char>(message[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(message[i + 2]) == 0xa8 ||
                static_cast<unsigned char>(message[i + 2]) == 0xa9)) {
      out += static_cast<unsigned char>(message[i + 2]) == 0xa8 ? "\\u{2028}" : "\\u{2029}";
      i += 2;
    } else if (c >= 0x80) {
      const std::size_t n = utf8_sequence_at(message, i);
      out.append(message.substr(i, n));
      i += n - 1;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string format_log_line(std::string_view message) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
  const std::int64_t start = startup_mono_ns.load();
  const std::uint64_t elapsed_ms = start < 0 ? 0 : static_cast<std::uint64_t>((mono_now_ns() - start) / 1'000'000);
  std::string line;
  line.reserve(message.size() + 48);
  line.append("[").append(stamp).append("] [+").append(std::to_string(elapsed_ms)).append("ms] ");
  line.append(escape_log_message(message)).push_back('\n');
  return line;
}

fs::path private_temp_log_dir() { return platform::private_temp_path(platform::known_folders().temp); }

std::vector<fs::path> resolve_log_paths() {
  std::vector<fs::path> paths;
  auto add = [&](fs::path path) {
    for (const auto& existing : paths) {
      if (existing == path) return;
    }
    paths.push_back(std::move(path));
  };
  auto& environment = env::process_environment();
  if (auto value = environment.get("VDN_LOG_PATH")) {
    auto trimmed = text::trim(*value);
    if (!trimmed.empty()) add(fs::path(trimmed));
  }
  if (auto local = environment.get("LOCALAPPDATA")) add(fs::path(*local) / "Veydrin" / "vdn.log");
  add(private_temp_log_dir() / "vdn.log");
  return paths;
}

void log_startup_event(std::string_view message) noexcept {
  try {
    const std::string line = format_log_line(message);
    bool written = false;
    for (const auto& path : resolve_log_paths()) written = append_line(path, line) || written;
    if (!written) std::fwrite(line.data(), 1, line.size(), stderr);
  } catch (...) {
    // The log is the last resort for reporting anything; it has nowhere to report its own failure.
  }
}

fs::path active_log_path() {
  std::error_code ec;
  for (const auto& path : resolve_log_paths()) {
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec) return path;
  }
  auto fresh = resolve_log_paths();
  if (!fresh.empty()) return fresh.front();
  return private_temp_log_dir() / "vdn.log";
}

std::int64_t now_unix_ts() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return seconds < 0 ? 0 : seconds;
}

}  // namespace veydrin::base
