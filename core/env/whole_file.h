#pragma once
// Files replaced whole: the bytes are written beside the file and renamed over it, so that a
// reader (another process included) finds the old file or the new one, never a part.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace veydrin::env {

// Empty on success. On failure the file is as it was and nothing is left beside it.
std::error_code write_file_whole(const std::filesystem::path& path, std::string_view bytes);

}  // namespace veydrin::env
