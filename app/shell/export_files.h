#pragma once
// Files the page exports (reports, the support snapshot, templates): decoded from Base64, saved
// under a cleaned name in the Downloads folder without ever replacing a file, optionally opened,
// and shown in their folder on request.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/app_handle.h"

namespace veydrin::shell {

// Strict Base64 (RFC 4648): padding required and canonical, no stray bits, nothing outside the
// alphabet. Standard alphabet first, then the URL-safe one; the URL-safe decoder's fault is
// thrown when both refuse.
std::string decode_export_base64(std::string_view text);
// The file name reduced to ASCII letters, digits, blank, hyphen, full stop and underscore, with
// no leading full stop; "export.bin" when nothing is left.
std::string clean_export_file_name(std::string_view filename);
// The name tried for the n-th collision: "stem (n).ext", or "stem (n)" without an extension.
std::string export_collision_name(std::string_view cleaned, int n);
// Whether `openAfterSave` may hand the file to the desktop: documents only, never programs.
bool is_openable_export(const std::filesystem::path& path);
// The folder exports go to: Downloads, else Documents, else the application data folder.
std::optional<std::filesystem::path> export_directory();

// The export folder, made when missing; throws the page's texts when there is none.
std::filesystem::path prepared_export_directory();

// Writes `content` under the first free name in `folder` (cleaned name, then " (n)" for n up to
// 9999, then "stem_{unix time}.bin"). Each name is claimed atomically and exclusively, so an
// existing file is never replaced and no reader sees a partial file.
std::filesystem::path write_export_file(const std::filesystem::path& folder, std::string_view cleaned_name,
                                        std::string_view content);
// The same with the content streamed: `produce` hands its bytes, in order, to the write it is
// given (a file of any size is never held whole); what it throws ends the export, leaving no file.
using ExportWrite = std::function<void(std::string_view)>;
using ExportProducer = std::function<void(const ExportWrite&)>;
std::filesystem::path write_export_file(const std::filesystem::path& folder, std::string_view cleaned_name,
                                        const ExportProducer& produce);

// IPC command bodies.
std::string save_export_file_body(const base::AppHandle& app, std::string filename, std::string base64_data,
                                  std::optional<bool> open_after_save);
void reveal_export_file_body(const base::AppHandle& app, std::string path);

}  // namespace veydrin::shell
