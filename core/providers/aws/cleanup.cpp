// What every AWS cleanup operation shares: each reads its resource again and acts only on the
// check's own DELETE advice (checks.h).

#include "core/net/timestamp.h"
#include "core/providers/aws/checks.h"

namespace veydrin::aws {

void keep_finding(CheckResult& out, Verdict verdict) {
  if (verdict.finding) out.found.push_back(std::move(*verdict.finding));
}

bool is_not_found(const net::Error& error) {
  return error.kind() == net::ErrorKind::service && error.code().ends_with("NotFound");
}

std::optional<net::XmlDoc> describe_again(const QueryClient& client, const std::string& action,
                                          const net::QueryParams& params) {
  try {
    return client.call(action, params);
  } catch (const net::Error& e) {
    if (is_not_found(e)) return std::nullopt;
    throw;
  }
}

CleanupResult clean_on_verdict(const Verdict& verdict, const std::vector<Unjudged>& unjudged,
                               const std::function<void()>& remove) {
  if (!unjudged.empty()) return {false, "could not be checked again: " + unjudged_text(unjudged)};
  if (!verdict.deletes()) {
    if (!verdict.reason.empty()) return {false, verdict.reason};
    return {false, verdict.finding ? "for review: " + verdict.finding->details : "no longer unused"};
  }
  remove();
  return {true, {}};
}

std::optional<bool> is_after(const pugi::xml_node& node, const char* member, std::int64_t cutoff) {
  auto text = net::child_text(node, member);
  if (!text) return std::nullopt;
  auto instant = net::parse_rfc3339(*text);
  if (!instant) return std::nullopt;
  return *instant >= cutoff;
}

}  // namespace veydrin::aws
