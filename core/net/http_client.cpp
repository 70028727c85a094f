#include "core/net/http_client.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>
#include <mutex>

#include "core/net/url.h"
#include "core/text/utf8.h"

namespace veydrin::net {

std::optional<std::string> find_header(const Headers& headers, std::string_view name) {
  for (const auto& h : headers) {
    if (h.name.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) {
      char a = h.name[i], b = name[i];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
      same = a == b;
    }
    if (same) return h.value;
  }
  return std::nullopt;
}

struct HttpClient::Impl {
  ClientOptions options;
  std::vector<std::shared_ptr<X509>> extra_cas;
  std::string handle_key;  // the trust set and the connect-to map
};

namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::vector<std::shared_ptr<X509>> load_pem_certificates(const std::string& path) {
  std::vector<std::shared_ptr<X509>> certs;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw Error(ErrorKind::construction, "tls error: cannot read the extra CA file");
  while (X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr)) certs.emplace_back(cert, X509_free);
  std::fclose(file);
  if (certs.empty()) throw Error(ErrorKind::construction, "tls error: the extra CA file holds no certificate");
  return certs;
}

CURLcode add_extra_cas(CURL*, void* ssl_ctx, void* user) {
  auto* extra_cas = static_cast<const std::vector<std::shared_ptr<X509>>*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  for (const auto& cert : *extra_cas) X509_STORE_add_cert(store, cert.get());  // duplicates are harmless
  return CURLE_OK;
}

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool valid_header_name(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (c <= ' ' || c >= 127 || c == ':') return false;
  return true;
}

// A host that cannot leave this machine: localhost, an IPv4 literal in 127.0.0.0/8, or [::1].
bool is_loopback_host(std::string_view host) {
  if (text::equals_ignore_ascii_case(host, "localhost") || host == "[::1]") return true;
  if (!host.starts_with("127.")) return false;
  int parts = 0;
  for (std::size_t start = 0; start <= host.size();) {
    const std::size_t end = std::min(host.find('.', start), host.size());
    const std::string_view part = host.substr(start, end - start);
    int number = 0;
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string_view::npos) return false;
    std::from_chars(part.data(), part.data() + part.size(), number);
    if (number > 255) return false;
    ++parts;
    start = end + 1;
  }
  return parts == 4;
}

// Whether a header hands its value over as a credential, rather than a signature of one.
bool is_secret_header(const Header& header) {
  for (std::string_view name : {"x-auth-token", "x-lsw-auth", "x-api-key", "api-key", "apikey", "private-token"})
    if (text::equals_ignore_ascii_case(header.name, name)) return true;
  if (!text::equals_ignore_ascii_case(header.name, "authorization")) return false;
  const std::string_view value = header.value;
  const std::string_view scheme = value.substr(0, value.find(' '));
  for (std::string_view token_scheme : {"bearer", "basic", "token", "bot"})
    if (text::equals_ignore_ascii_case(scheme, token_scheme)) return true;
  return false;
}

bool sends_secret_in_clear(const Request& request, const Url& url) {
  if (url.scheme != "http" || is_loopback_host(url.host)) return false;
  if (request.carries_secret) return true;
  for (const auto& header : request.headers)
    if (is_secret_header(header)) return true;
  return false;
}

struct Transfer {
  const Request* request;
  Response response;
  bool stopped_by_caller = false;
  CURL* curl = nullptr;
  char error_detail[CURL_ERROR_SIZE] = {};  // libcurl's own words; may name the host, so never shown
  bool redirecting = false;                 // the current answer is a hop we follow: its body is not kept
  bool too_large = false;
};

// The peer hung up inside the TLS handshake (OpenSSL reports a syscall error or an EOF).
bool closed_during_handshake(const char* detail) {
  std::string lower(detail);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower.find("eof") != std::string::npos || lower.find("ssl_error_syscall") != std::string::npos ||
         lower.find("connection reset") != std::string::npos;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    t->response.headers.clear();  // a new answer (after 100 Continue) starts
    t->redirecting = false;
  } else if (line.empty()) {
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    t->redirecting =
        t->request->follow_redirects && status >= 300 && status < 400 && find_header(t->response.headers, "Location");
    if (t->request->on_head && status >= 200 && !t->redirecting && !t->request->on_head(status, t->response.headers)) {
      t->stopped_by_caller = true;
      return 0;
    }
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    auto value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    t->response.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
  }
  return size * count;
}

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view chunk(data, size * count);
  if (t->redirecting) return chunk.size();
  if (t->request->on_body) {
    if (!t->request->on_body(chunk)) {
      t->stopped_by_caller = true;
      return 0;
    }
  } else {
    if (chunk.size() > t->request->max_answer_bytes - t->response.body.size()) {
      t->too_large = true;
      return 0;
    }
    t->response.body.append(chunk);
  }
  return chunk.size();
}

int on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  std::optional<std::uint64_t> total;
  if (dltotal > 0) total = static_cast<std::uint64_t>(dltotal);
  if (!t->request->on_progress(static_cast<std::uint64_t>(dlnow), total)) {
    t->stopped_by_caller = true;
    return 1;
  }
  return 0;
}

Error transport_error(CURL* curl, CURLcode code, bool via_proxy, const Transfer& t) {
  long os_errno = 0, connect_code = 0;
  curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno);
  curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connect_code);
  curl_off_t connected_at = 0;
  curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected_at);
  // A reused connection has no connect time of its own; a request that went out was connected.
  long request_bytes = 0;
  curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &request_bytes);
  std::string peer = via_proxy ? "proxy " : "";
  if (t.stopped_by_caller) return Error(ErrorKind::dispatch, "transfer stopped by the receiver");
  if (t.too_large || code == CURLE_FILESIZE_EXCEEDED)
    return Error(ErrorKind::response,
                 "answer too large: more than " + std::to_string(t.request->max_answer_bytes) + " bytes");
  if (via_proxy && connect_code >= 300)
    return Error(ErrorKind::dispatch,
                 "proxy error: the proxy refused the tunnel (HTTP " + std::to_string(connect_code) + ")");
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      if (connected_at == 0 && request_bytes == 0) return Error(ErrorKind::timeout, peer + "connect timed out");
      return Error(ErrorKind::timeout, "request timed out");
    case CURLE_COULDNT_RESOLVE_HOST:
      return Error(ErrorKind::dispatch, "dns error: could not resolve host");
    case CURLE_COULDNT_RESOLVE_PROXY:
      return Error(ErrorKind::dispatch, "proxy dns error: could not resolve proxy");
    case CURLE_COULDNT_CONNECT:
      if (os_errno == ECONNREFUSED) return Error(ErrorKind::dispatch, peer + "connection refused");
      return Error(ErrorKind::dispatch, "dispatch failure: " + peer + "host unreachable");
    case CURLE_PEER_FAILED_VERIFICATION:
      return Error(ErrorKind::dispatch, "tls error: certificate verification failed");
    case CURLE_SSL_CONNECT_ERROR:
      if (closed_during_handshake(t.error_detail))
        return Error(ErrorKind::dispatch, peer + "tls error: unexpected eof during handshake");
      return Error(ErrorKind::dispatch, "tls error: handshake failed");
    case CURLE_SSL_CACERT_BADFILE:
      return Error(ErrorKind::dispatch, "tls error: certificate bundle unreadable");
    case CURLE_PROXY:
      return Error(ErrorKind::dispatch, "proxy error: proxy handshake failed");
    case CURLE_GOT_NOTHING:
      return Error(ErrorKind::dispatch, "dispatch failure: connection closed with an empty reply");
    case CURLE_SEND_ERROR:
      return Error(ErrorKind::dispatch, "dispatch failure: " + peer + "connection reset while sending");
    case CURLE_RECV_ERROR:
      return Error(ErrorKind::dispatch, "dispatch failure: " + peer + "connection reset while receiving");
    case CURLE_TOO_MANY_REDIRECTS:
      return Error(ErrorKind::dispatch, "too many redirects");
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return Error(ErrorKind::construction, "invalid url");
    case CURLE_PARTIAL_FILE:
      return Error(ErrorKind::response, "the answer ended early");
    case CURLE_BAD_CONTENT_ENCODING:
      return Error(ErrorKind::response, "the answer's encoding is broken");
    case CURLE_WEIRD_SERVER_REPLY:
      return Error(ErrorKind::response, "the server's reply is not HTTP");
    default:
      break;
  }
  std::string text = curl_easy_strerror(code);
  bool tls = code == CURLE_SSL_CERTPROBLEM || code == CURLE_SSL_CIPHER || code == CURLE_SSL_ENGINE_NOTFOUND ||
             code == CURLE_SSL_ISSUER_ERROR || code == CURLE_SSL_CRL_BADFILE || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
  return Error(ErrorKind::dispatch, (tls ? "tls error: " : "dispatch failure: " + peer) + text);
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// One easy handle per thread and trust set keeps connections alive between calls of that
// thread. Clients that trust different CAs (or send names elsewhere) never share a handle, so a
// connection verified under one trust set is never reused under another.
CURL* thread_handle(const std::string& trust_key) {
  thread_local std::map<std::string, std::unique_ptr<CURL, EasyDeleter>> handles;
  auto& handle = handles[trust_key];
  if (!handle) handle.reset(curl_easy_init());
  if (!handle) throw Error(ErrorKind::construction, "cannot create an HTTP handle");
  curl_easy_reset(handle.get());
  return handle.get();
}

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

HttpClient::HttpClient(ClientOptions options) {
  global_init();
  auto impl = std::make_shared<Impl>();
  if (!options.extra_ca_file.empty()) impl->extra_cas = load_pem_certificates(options.extra_ca_file);
  impl->handle_key = options.extra_ca_file;
  for (const auto& entry : options.connect_to) {
    if (has_line_break(entry) || entry.find('\0') != std::string::npos)
      throw Error(ErrorKind::construction, "invalid connect-to entry");
    impl->handle_key += '\n' + entry;
  }
  impl->options = std::move(options);
  impl_ = std::move(impl);
}

const ClientOptions& HttpClient::options() const { return impl_->options; }

namespace {

std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

}  // namespace

Response HttpClient::send(const Request& request) const {
  if (!request.follow_redirects) return perform(request, nullptr);
  Request hop = request;
  for (int redirects = 0;; ++redirects) {
    std::optional<std::string> next;
    Response response = perform(hop, &next);
    if (!next) return response;
    if (redirects == 5) throw Error(ErrorKind::dispatch, "too many redirects");
    const auto from = parse_url(hop.url);
    const auto to = parse_url(*next);
    if (!to) throw Error(ErrorKind::dispatch, "redirect refused: only http and https addresses are followed");
    if (from->scheme == "https" && to->scheme == "http")
      throw Error(ErrorKind::dispatch, "redirect refused: https never follows to http");
    if (lower_ascii(from->origin()) != lower_ascii(to->origin())) hop.headers.clear();
    const bool becomes_get = (response.status == 303 && hop.method != "HEAD") ||
                             ((response.status == 301 || response.status == 302) && hop.method == "POST");
    if (becomes_get) {
      hop.method = "GET";
      hop.body.clear();
    }
    hop.url = std::move(*next);
  }
}

Response HttpClient::perform(const Request& request, std::optional<std::string>* redirect_to) const {
  auto url = parse_url(request.url);
  if (!url) throw Error(ErrorKind::construction, "invalid url: only absolute http and https URLs are accepted");
  if (has_line_break(request.method) || request.method.empty())
    throw Error(ErrorKind::construction, "invalid HTTP method");
  for (const auto& h : request.headers) {
    if (!valid_header_name(h.name)) throw Error(ErrorKind::construction, "invalid header name");
    if (has_line_break(h.value))
      throw Error(ErrorKind::construction, "header " + h.name + " holds a line break; refused");
  }
  if (sends_secret_in_clear(request, *url)) throw Error(ErrorKind::construction, std::string(kPlainHttpSecretRefusal));
  const Limits& limits = request.limits;
  if (limits.connect.count() <= 0 || limits.total.count() <= 0 || limits.stall.count() < 0)
    throw Error(ErrorKind::construction, "time limits must be positive");
  if (request.route.mode == Route::Mode::proxy && !proxy_kind(request.route.proxy_url))
    throw Error(ErrorKind::construction, "proxy error: unsupported proxy scheme");
  ResolvedProxy proxy = resolve_proxy(request.route, url->scheme, process_system_proxy());
  if (has_line_break(proxy.proxy) || has_line_break(proxy.no_proxy))
    throw Error(ErrorKind::construction, "proxy error: invalid proxy address");

  CURL* curl = thread_handle(impl_->handle_key);
  Transfer transfer{&request, {}, false, curl};
  std::unique_ptr<curl_slist, SlistDeleter> header_list;
  auto append = [&](const std::string& line) {
    curl_slist* next = curl_slist_append(header_list.get(), line.c_str());
    if (!next) throw Error(ErrorKind::construction, "out of memory");
    header_list.release();
    header_list.reset(next);
  };
  for (const auto& h : request.headers) append(h.value.empty() ? h.name + ";" : h.name + ": " + h.value);
  if (!find_header(request.headers, "Expect")) append("Expect:");  // no 100-continue round trip

  std::unique_ptr<curl_slist, SlistDeleter> connect_to;
  for (const auto& entry : impl_->options.connect_to) {
    curl_slist* next = curl_slist_append(connect_to.get(), entry.c_str());
    if (!next) throw Error(ErrorKind::construction, "out of memory");
    connect_to.release();
    connect_to.reset(next);
  }
  if (connect_to) curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connect_to.get());
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.error_detail);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // hops are judged one by one in send()
  if (!request.on_body)
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_answer_bytes));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
  if (limits.stall.count() > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(limits.stall.count() / 1000)));
  }
  // The route is always explicit: "" disables every proxy, the environment included.
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, proxy.no_proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
  if (!impl_->extra_cas.empty()) {
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, add_extra_cas);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, static_cast<const void*>(&impl_->extra_cas));
  }
  if (!request.on_body) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  if (request.on_progress) {
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  }

  if (request.method == "GET" && request.body.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    if (request.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "POST" || !request.body.empty() || request.method == "PUT" || request.method == "PATCH") {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }
  }

  CURLcode code = curl_easy_perform(curl);
  bool via_proxy = !proxy.proxy.empty();
  if (code != CURLE_OK) {
    Error error = transport_error(curl, code, via_proxy, transfer);
    curl_easy_reset(curl);
    throw error;
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  if (redirect_to && transfer.redirecting) {
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    if (location) *redirect_to = location;
  }
  curl_easy_reset(curl);
  return std::move(transfer.response);
}

}  // namespace veydrin::net
