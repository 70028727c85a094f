#include "core/env/whole_file.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace veydrin::env {

std::error_code write_file_whole(const std::filesystem::path& path, std::string_view bytes) {
  // Named for this process, so that two writing at once do not share one partial file.
  const std::filesystem::path partial = path.string() + ".partial-" + std::to_string(::getpid());
  std::error_code ec;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out) out.close();
    if (!out) ec = std::error_code(errno ? errno : EIO, std::generic_category());
  }
  if (!ec) std::filesystem::rename(partial, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
  }
  return ec;
}

}  // namespace veydrin::env
