#include "app/shell/log_viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/base/startup_log.h"
#include "core/env/environment.h"
#include "core/text/utf8.h"
#include "platform/opener.h"

namespace veydrin::shell {

namespace {

constexpr std::size_t event_max_bytes = 72;

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> level_keywords{
    {{"panic", "error"}, {"error", "error"}, {"failed", "error"}, {"warn", "warn"}, {"debug", "debug"}}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> area_keywords{{{"setup", "startup"},
                                                                                      {"startup", "startup"},
                                                                                      {"proxy", "proxy"},
                                                                                      {"update", "update"},
                                                                                      {"scan", "scan"},
                                                                                      {"api", "local_api"}}};

template <std::size_t N>
std::string_view classify(std::string_view lowered,
                          const std::array<std::pair<std::string_view, std::string_view>, N>& table,
                          std::string_view otherwise) {
  for (const auto& [keyword, value] : table)
    if (lowered.find(keyword) != std::string_view::npos) return value;
  return otherwise;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Never ends inside a multi-byte character.
std::string_view cut_bytes(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text;
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::runtime_error os_error(int code) { return std::runtime_error(std::generic_category().message(code)); }

struct FileState {
  bool exists = false;
  std::uint64_t size = 0;
  std::optional<std::int64_t> updated_at;
};

FileState stat_file(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  FileState state{true, static_cast<std::uint64_t>(st.st_size), std::nullopt};
  if (st.st_mtim.tv_sec >= 0) state.updated_at = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  return state;
}

// The whole lines among the last `tail_bytes` bytes of the file.
std::string read_tail(const std::filesystem::path& path, std::uint64_t tail_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw os_error(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw os_error(errno);
  if (S_ISDIR(st.st_mode)) throw os_error(EISDIR);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // One byte before the window tells whether the window starts at a line start.
  const std::uint64_t start = size > tail_bytes ? size - tail_bytes - 1 : 0;
  std::string content(size - start, '\0');
  std::size_t got = 0;
  while (got < content.size()) {
    const ssize_t n = ::pread(fd, content.data() + got, content.size() - got, static_cast<off_t>(start + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw os_error(errno);
    }
    if (n == 0) break;  // the file shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  content.resize(got);
  if (start > 0) {
    const auto first_break = content.find('\n');
    content.erase(0, first_break == std::string::npos ? content.size() : first_break + 1);
  }
  // One bad byte (another program's line, a damaged file) never hides the rest of the log.
  return text::to_valid_utf8(content);
}

}  // namespace

SystemLogRecord parse_system_log_line(std::uint64_t line_number, std::string_view line) {
  SystemLogRecord record;
  record.line_number = line_number;
  record.raw = std::string(line);
  std::string_view trimmed = text::trim(line);
  std::string_view message = trimmed;
  if (trimmed.starts_with('[')) {
    if (const auto close = trimmed.find(']', 1); close != std::string_view::npos) {
      record.timestamp = std::string(trimmed.substr(1, close - 1));
      message = text::trim(trimmed.substr(close + 1));
    }
  }
  const std::string lowered = ascii_lower(message);
  record.level = classify(lowered, level_keywords, "info");
  record.area = classify(lowered, area_keywords, "general");
  std::string_view event = text::trim(message.substr(0, message.find(':')));
  record.event = event.empty() ? "log event" : std::string(cut_bytes(event, event_max_bytes));
  record.message = std::string(message);
  return record;
}

SystemLogResponse build_system_log_response(const std::filesystem::path& path, std::uint64_t tail_bytes) {
  SystemLogResponse response;
  const FileState first = stat_file(path);
  const std::string content = first.exists ? read_tail(path, tail_bytes) : std::string();
  const FileState second = stat_file(path);

  std::uint64_t number = 0;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    const bool has_break = end != std::string::npos;
    if (!has_break) end = content.size();
    std::string_view line(content.data() + pos, end - pos);
    if (has_break && line.ends_with('\r')) line.remove_suffix(1);
    response.records.push_back(parse_system_log_line(++number, line));
    pos = has_break ? end + 1 : end;
  }

  auto& overview = response.overview;
  overview.path = path.string();
  overview.exists = first.exists;
  overview.size_bytes = second.size;
  overview.updated_at = second.updated_at;
  overview.total_lines = response.records.size();
  for (const auto& r : response.records)
    if (r.level == "error") ++overview.error_lines;
  return response;
}

void open_path_with_default_app(const std::filesystem::path& path) {
  if (auto error = platform::open_with_desktop(path.string(), env::child_envp())) throw std::runtime_error(*error);
}

SystemLogResponse read_system_logs_body(const base::AppHandle&) {
  return build_system_log_response(base::active_log_path());
}

SystemLogOverview get_system_log_overview_body(const base::AppHandle&) {
  return build_system_log_response(base::active_log_path()).overview;
}

void open_system_log_file_body(const base::AppHandle&) {
  const auto path = base::active_log_path();
  if (!stat_file(path).exists) throw std::runtime_error("System log file does not exist yet.");
  open_path_with_default_app(path);
}

void open_system_log_location_body(const base::AppHandle&) {
  const auto folder = base::active_log_path().parent_path();
  if (folder.empty()) throw std::runtime_error("System log directory is not available.");
  if (!stat_file(folder).exists) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error(ec.message());
  }
  open_path_with_default_app(folder);
}

}  // namespace veydrin::shell
