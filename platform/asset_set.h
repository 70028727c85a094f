#pragma once
// The web user interface compiled into the program: a table of Brotli-compressed files keyed by
// their absolute path ("/index.html", "/assets/..."), sorted by key, plus the content-security
// hash expressions of every script. The table is generated at build time (asset_pack).
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veydrin::platform {

struct AssetEntry {
  std::string_view key;
  const unsigned char* data;
  std::size_t size;
};

class AssetSet {
 public:
  // `entries` sorted by key; both spans refer to static data.
  AssetSet(std::span<const AssetEntry> entries, std::span<const std::string_view> script_hashes);

  // The decompressed file, or nothing when the key is not in the table.
  std::optional<std::string> get(std::string_view key) const;
  // The script hash list (the per-page table is empty).
  std::vector<std::string_view> hashes(std::string_view page_key) const;
  std::vector<std::string_view> keys() const;

 private:
  std::span<const AssetEntry> entries_;
  std::span<const std::string_view> script_hashes_;
};

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::string body;
};

// Answers a web view request for `path` from the table: trailing "/" dropped, percent escapes
// decoded, then the exact key, the key with ".html", the key with "/index.html" and finally
// "index.html"; 500 with a plain-text error when nothing matches. `debug` receives one line per
// fallback step.
AssetResponse serve_asset(const AssetSet& assets, std::string_view path,
                          const std::function<void(std::string_view)>& debug = {});

// Content type by the requested path's extension (the text after its last ".").
std::string_view content_type_for_path(std::string_view path);
// Content type identified by the content itself (binary formats with a signature), if any.
std::optional<std::string_view> sniff_content_type(std::string_view body);

// Percent-decodes `text`; byte sequences that are not UTF-8 become U+FFFD.
std::string percent_decode_lossy(std::string_view text);

}  // namespace veydrin::platform
