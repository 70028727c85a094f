#include "app/shell/export_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>

#include "app/base/startup_log.h"
#include "app/shell/log_viewer.h"
#include "core/env/environment.h"
#include "core/text/utf8.h"
#include "platform/known_folders.h"
#include "platform/opener.h"

namespace veydrin::shell {

namespace {

constexpr int max_collision_index = 9999;

std::string os_text(int code) { return std::generic_category().message(code); }

int base64_value(unsigned char c, char c62, char c63) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == static_cast<unsigned char>(c62)) return 62;
  if (c == static_cast<unsigned char>(c63)) return 63;
  return -1;
}

std::string base64_decode_strict(std::string_view text, char c62, char c63) {
  std::size_t pad = 0;
  while (pad < text.size() && pad < 2 && text[text.size() - 1 - pad] == '=') ++pad;
  const std::size_t body = text.size() - pad;
  std::string out;
  out.reserve(body / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int bits = 0;
  int last = 0;
  for (std::size_t i = 0; i < body; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    last = base64_value(c, c62, c63);
    if (last < 0)
      throw std::runtime_error("Invalid symbol " + std::to_string(c) + ", offset " + std::to_string(i) + ".");
    acc = (acc << 6) | static_cast<std::uint32_t>(last);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  if (body % 4 == 1) throw std::runtime_error("Invalid input length.");
  if (text.size() % 4 != 0) throw std::runtime_error("Invalid padding");
  // The bits of the last symbol that no byte takes must be zero, or two texts would decode alike.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0)
    throw std::runtime_error("Invalid last symbol " + std::to_string(static_cast<unsigned char>(text[body - 1])) +
                             ", offset " + std::to_string(body - 1) + ".");
  return out;
}

bool is_name_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '.' || c == '_';
}

std::pair<std::string_view, std::string_view> split_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

void write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("Failed to save export file: " + os_text(errno));
    content.remove_prefix(static_cast<std::size_t>(n));
  }
}

// An open file that is closed and removed when its owner goes, on every path.
class OwnedFile {
 public:
  OwnedFile() = default;
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
  ~OwnedFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  // Creates `path` exclusively with mode 0666 less the umask, as any new user file; false
  // when the name is taken.
  bool create(std::filesystem::path path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno == EEXIST) return false;
    if (fd_ < 0) throw std::runtime_error("Failed to save export file: " + os_text(errno));
    path_ = std::move(path);
    return true;
  }
  void write(std::string_view content) { write_all(fd_, content); }
  void sync() {
    if (::fsync(fd_) != 0) throw std::runtime_error("Failed to save export file: " + os_text(errno));
  }
  // The file stays: it now belongs to its name.
  void keep() { path_.clear(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

std::string random_suffix() {
  static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::string out;
  for (int i = 0; i < 10; ++i) out.push_back(digits[device() % (sizeof(digits) - 1)]);
  return out;
}

// The finished content under a hidden name in the target folder, so that the visible name
// only ever holds a whole file.
class TempFile {
 public:
  TempFile(const std::filesystem::path& folder, const ExportProducer& produce) {
    while (!file_.create(folder / (".vdn-export-" + random_suffix()))) {
    }
    produce([this](std::string_view bytes) { file_.write(bytes); });
    file_.sync();
  }
  const std::filesystem::path& path() const { return file_.path(); }

 private:
  OwnedFile file_;  // a member, so it is removed even when the constructor fails
};

// Copies the finished temporary file into `file`, for a file system without hard links.
void copy_into(const TempFile& temp, OwnedFile& file) {
  const int from = ::open(temp.path().c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) throw std::runtime_error("Failed to save export file: " + os_text(errno));
  std::array<char, 1 << 16> buffer;
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(from);
      throw std::runtime_error("Failed to save export file: " + os_text(error));
    }
    if (n == 0) break;
    file.write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  ::close(from);
  file.sync();
}

// Gives the finished temporary file the name, unless something already has it. Where the
// file system has no hard links, the name is created exclusively and written in place.
bool claim_name(const TempFile& temp, const std::filesystem::path& target) {
  if (::link(temp.path().c_str(), target.c_str()) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
    throw std::runtime_error("Failed to save export file: " + os_text(errno));
  OwnedFile file;
  if (!file.create(target)) return false;
  copy_into(temp, file);
  file.keep();
  return true;
}

}  // namespace

std::string decode_export_base64(std::string_view text) {
  try {
    return base64_decode_strict(text, '+', '/');
  } catch (const std::runtime_error&) {
    try {
      return base64_decode_strict(text, '-', '_');
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(std::string("Failed to decode export content: ") + e.what());
    }
  }
}

std::string clean_export_file_name(std::string_view filename) {
  std::string kept;
  for (unsigned char c : text::trim(filename)) {
    if (std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) != std::string_view::npos) c = '_';
    if (is_name_char(c)) kept.push_back(static_cast<char>(c));
  }
  // No leading full stop (a hidden file) and no blanks around the name.
  std::size_t begin = kept.find_first_not_of(" .");
  std::size_t end = kept.find_last_not_of(' ');
  if (begin == std::string::npos) return "export.bin";
  // A name whose stem was all dropped ("报告.csv") keeps its type rather than becoming "csv".
  if (const auto dot = kept.rfind('.'); dot != std::string::npos && dot < begin)
    return "export." + kept.substr(begin, end - begin + 1);
  return kept.substr(begin, end - begin + 1);
}

std::string export_collision_name(std::string_view cleaned, int n) {
  const auto [stem, extension] = split_extension(cleaned);
  std::string name = std::string(stem) + " (" + std::to_string(n) + ")";
  if (!extension.empty()) name += "." + std::string(extension);
  return name;
}

bool is_openable_export(const std::filesystem::path& path) {
  static constexpr std::array<std::string_view, 13> documents = {"pdf",  "csv", "json", "txt", "log", "md",  "xml",
                                                                 "xlsx", "xls", "ods",  "png", "jpg", "jpeg"};
  std::string extension = path.extension().string();
  if (extension.empty()) return false;
  extension.erase(0, 1);
  for (auto document : documents)
    if (text::equals_ignore_ascii_case(extension, document)) return true;
  return false;
}

std::optional<std::filesystem::path> export_directory() {
  const auto folders = platform::known_folders();
  if (!folders.downloads.empty()) return folders.downloads;
  if (!folders.documents.empty()) return folders.documents;
  const auto data = platform::app_data_dir();
  if (!data.empty()) return data;
  return std::nullopt;
}

std::filesystem::path write_export_file(const std::filesystem::path& folder, std::string_view cleaned_name,
                                        const ExportProducer& produce) {
  const TempFile temp(folder, produce);
  std::filesystem::path target = folder / std::string(cleaned_name);
  if (claim_name(temp, target)) return target;
  for (int n = 1; n <= max_collision_index; ++n) {
    target = folder / export_collision_name(cleaned_name, n);
    if (claim_name(temp, target)) return target;
  }
  target =
      folder / (std::string(split_extension(cleaned_name).first) + "_" + std::to_string(base::now_unix_ts()) + ".bin");
  if (claim_name(temp, target)) return target;
  throw std::runtime_error("Failed to save export file: " + os_text(EEXIST));
}

std::filesystem::path write_export_file(const std::filesystem::path& folder, std::string_view cleaned_name,
                                        std::string_view content) {
  return write_export_file(folder, cleaned_name, [content](const ExportWrite& write) { write(content); });
}

std::filesystem::path prepared_export_directory() {
  const auto folder = export_directory();
  if (!folder) throw std::runtime_error("Unable to resolve export directory.");
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  if (ec) throw std::runtime_error("Failed to prepare export directory: " + ec.message());
  return *folder;
}

std::string save_export_file_body(const base::AppHandle&, std::string filename, std::string base64_data,
                                  std::optional<bool> open_after_save) {
  const bool open_file = open_after_save.value_or(false);
  base::log_startup_event("export requested: filename=" + filename +
                          " open_after_save=" + (open_file ? "true" : "false"));
  const std::string_view encoded = text::trim(base64_data);
  if (encoded.empty()) {
    base::log_startup_event("export failed: empty content");
    throw std::runtime_error("Export content is empty.");
  }
  const std::string content = decode_export_base64(encoded);
  if (content.empty()) {
    base::log_startup_event("export failed: decoded content empty");
    throw std::runtime_error("Export content is empty.");
  }
  const auto path = write_export_file(prepared_export_directory(), clean_export_file_name(filename), content);
  if (open_file) {
    std::string error;
    if (!is_openable_export(path)) {
      error = "only documents are opened automatically";
    } else {
      try {
        open_path_with_default_app(path);
      } catch (const std::exception& e) {
        error = e.what();
      }
    }
    if (!error.empty()) {
      std::fprintf(stderr, "WARN: export file saved but failed to open automatically: %s\n", error.c_str());
      base::log_startup_event("export saved but open_after_save failed: path=" + path.string() + " error=" + error);
    }
  }
  base::log_startup_event("export saved: path=" + path.string() + " bytes=" + std::to_string(content.size()));
  return path.string();
}

void reveal_export_file_body(const base::AppHandle&, std::string path) {
  const std::string_view trimmed = text::trim(path);
  if (trimmed.empty()) {
    base::log_startup_event("reveal export failed: empty path");
    throw std::runtime_error("Export path is empty.");
  }
  const std::filesystem::path target{std::string(trimmed)};
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) {
    base::log_startup_event("reveal export failed: file not found path=" + target.string());
    throw std::runtime_error("Export file no longer exists.");
  }
  base::log_startup_event("reveal export path requested: " + target.string());
  std::error_code ec;
  auto resolved = std::filesystem::canonical(target, ec);
  if (ec) resolved = target;
  if (auto error = platform::reveal_in_folder(resolved, env::child_envp())) throw std::runtime_error(*error);
}

}  // namespace veydrin::shell
