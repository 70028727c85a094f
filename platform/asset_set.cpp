/*
 * Looks up Brotli-compressed files in a key-sorted table, unpacks them anew on each call and picks
 * a content type for the answer. A request path loses one trailing slash, is percent-decoded and
 * becomes four candidate keys, tried in order until one unpacks. The type comes from the body's
 * first bytes or, failing that, from the requested path. The set holds only views, so the tables
 * must outlive it.
 */
#include "platform/asset_set.h"

#include <brotli/decode.h>

#include <algorithm>

#include "core/text/utf8.h"

namespace veydrin::platform {

AssetSet::AssetSet(std::span<const AssetEntry> entries, std::span<const std::string_view> script_hashes)
    : entries_(entries), script_hashes_(script_hashes) {}

std::optional<std::string> AssetSet::get(std::string_view key) const {
  // The binary search needs the table in ascending byte order of its keys; an entry out of order
  // could be missed. It stops at the first key not less than the wanted one, so equality is still
  // checked afterwards.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  if (it == entries_.end() || it->key != key) return std::nullopt;
  std::string out;
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  size_t available_in = it->size;
  const uint8_t* next_in = it->data;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  char buffer[1 << 16];
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t available_out = sizeof buffer;
    uint8_t* next_out = reinterpret_cast<uint8_t*>(buffer);
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    // `available_out` is the space left unused, so the difference is what this call wrote: with
    // 65536 bytes of buffer and 65000 left, 536 are appended. This runs before the loop tests the
    // result, so the final piece is kept too.
    out.append(buffer, sizeof buffer - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  // All the input was handed over at the start, so a decoder asking for more has met a cut-off
  // stream. That and corrupt data both give nothing, not a partial file.
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

std::vector<std::string_view> AssetSet::hashes(std::string_view) const {
  return {script_hashes_.begin(), script_hashes_.end()};
}

std::vector<std::string_view> AssetSet::keys() const {
  std::vector<std::string_view> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.key);
  return out;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Rebuilds the path from its non-empty segments, each led by one slash: "a//b/" gives "/a/b", and
// a path without segments gives "/". Dots are ordinary text here, so ".." is only compared with
// the table's keys.
std::string key_of(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) key.append("/").append(path.substr(start, end - start));
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits: "%41" becomes 4 * 16 + 1 = 65, the letter A, while "%zz" or
    // a final "%4" stays as written. Decoding runs once, so "%2541" ends as "%41".
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(text[i]);
    }
  }
  return veydrin::text::to_valid_utf8(bytes);
}

std::string_view content_type_for_path(std::string_view path) {
  const auto dot = path.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? path : path.substr(dot + 1);
  if (ext == "html") return "text/html";
  if (ext == "css" || ext == "less" || ext == "sass" || ext == "styl") return "text/css";
  if (ext == "js" || ext == "mjs") return "text/javascript";
  if (ext == "json") return "application/json";
  if (ext == "jsonld") return "application/ld+json";
  if (ext == "csv") return "text/csv";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "ico") return "image/vnd.microsoft.icon";
  if (ext == "txt") return "text/plain";
  if (ext == "rtf") return "application/rtf";
  if (ext == "mp4") return "video/mp4";
  if (ext == "bin") return "application/octet-stream";
  return "text/html";
}

std::optional<std::string_view> sniff_content_type(std::string_view body) {
  auto starts = [&](std::string_view magic) { return body.substr(0, magic.size()) == magic; };
  if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts("\xFF\xD8\xFF")) return "image/jpeg";
  if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
  // Bytes 4 to 7 of a RIFF file hold its size, so the format name is read at offset 8; the length
  // test comes first because `substr` throws when it starts past the end.
  if (body.size() >= 12 && starts("RIFF") && body.substr(8, 4) == "WEBP") return "image/webp";
  if (starts("wOFF")) return "font/woff";
  if (starts("wOF2")) return "font/woff2";
  if (starts("%PDF-")) return "application/pdf";
  // The explicit length is needed because the signature begins with a zero byte: built from the
  // bare literal, the view would be empty and match any body.
  if (starts(std::string_view("\x00\x00\x01\x00", 4))) return "image/vnd.microsoft.icon";
  return std::nullopt;
}

AssetResponse serve_asset(const AssetSet& assets, std::string_view raw_path,
                          const std::function<void(std::string_view)>& debug) {
  if (!raw_path.empty() && raw_path.back() == '/') raw_path.remove_suffix(1);
  std::string path = percent_decode_lossy(raw_path);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  const std::string candidates[] = {key_of(path), key_of(path + ".html"), key_of(path + "/index.html"),
                                    key_of("index.html")};
  std::optional<std::string> body;
  for (std::size_t i = 0; i < std::size(candidates) && !body; ++i) {
    body = assets.get(candidates[i]);
    if (!body && debug && i + 1 < std::size(candidates)) {
      debug("asset " + path + " not found; trying " + candidates[i + 1]);
    }
  }
  if (!body) return {500, "text/plain", "failed to get response: asset " + path + " not found"};
  AssetResponse response;
  auto sniffed = ends_with(path, ".svg") ? std::nullopt : sniff_content_type(*body);
  response.content_type = std::string(sniffed.value_or(content_type_for_path(path)));
  // The body is moved only after sniffing has read it.
  response.body = std::move(*body);
  return response;
}

}  // namespace veydrin::platform
