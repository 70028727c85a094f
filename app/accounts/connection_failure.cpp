#include "app/accounts/connection_failure.h"

#include <initializer_list>

#include "app/accounts/proxy_url.h"
#include "core/text/utf8.h"

namespace veydrin::accounts {

std::string format_connection_failure_message(std::string_view provider_label, std::string_view stage,
                                              std::string_view reason, std::string_view proxy_mode,
                                              const std::optional<std::string>& proxy_url, std::string_view hint) {
  std::string endpoint = proxy_endpoint_display(proxy_mode, proxy_url.value_or(""));
  std::string out(provider_label);
  out += " connection failed. Stage: ";
  out += stage;
  out += " | Reason: ";
  out += reason;
  out += " | Proxy: ";
  out += proxy_mode;
  out += " / ";
  out += endpoint;
  out += " | ";
  out += hint;
  return out;
}

std::string normalize_transport_error_detail(std::string_view error) {
  auto trimmed = text::trim(error);
  if (trimmed.empty()) return "Unknown network transport error";
  std::string lower = text::to_lower_unicode(trimmed);
  struct Group {
    std::initializer_list<std::string_view> fragments;
    const char* result;
  };
  const Group groups[] = {
      {{"connection refused", "actively refused", "积极拒绝", "目标计算机积极拒绝"},
       "Connection refused by target host"},
      {{"timed out", "timeout", "连接超时", "连接尝试失败"}, "Connection timed out"},
      {{"dns", "lookup", "could not resolve", "name or service not known", "找不到主机", "无法解析", "名称解析"},
       "DNS resolution failed"},
      {{"forcibly closed", "connection reset", "强迫关闭", "现有的连接"}, "Connection reset by peer"},
      {{"network is unreachable", "host is unreachable", "无法访问"}, "Network unreachable"},
  };
  for (const auto& group : groups)
    for (auto fragment : group.fragments)
      if (lower.find(fragment) != std::string::npos) return group.result;
  return std::string(trimmed);
}

}  // namespace veydrin::accounts
