#include "core/env/child_process.h"
#include "core/json/codec.h"
#include "core/net/timestamp.h"
#include "core/providers/aws/credential_sources.h"
#include "core/text/shell_words.h"
#include "core/text/utf8.h"

namespace veydrin::aws {
namespace {

// The one answer layout AWS defines for credential programs.
struct ProcessAnswer {
  std::int64_t Version = 0;
  std::string AccessKeyId;
  std::string SecretAccessKey;
  std::optional<std::string> SessionToken;
  std::optional<std::string> Expiration;
};

constexpr auto json_record(json::Type<ProcessAnswer>) {
  using T = ProcessAnswer;
  return json::record(
      "ProcessAnswer",
      std::tuple{json::required("Version", &T::Version), json::required("AccessKeyId", &T::AccessKeyId),
                 json::required("SecretAccessKey", &T::SecretAccessKey),
                 json::optional("SessionToken", &T::SessionToken), json::optional("Expiration", &T::Expiration)});
}

}  // namespace

TimedCredentials process_credentials(const AwsConfig& config, const std::string& profile, const std::string& command,
                                     const env::Environment& environment) {
  std::string what = "the credential_process of the AWS profile " + profile;
  auto fail = [&](net::ErrorKind kind, const std::string& why) -> TimedCredentials {
    throw net::Error(kind, what + " " + why);
  };
  std::vector<std::string> argv;
  try {
    argv = text::split_shell_words(command);
  } catch (const text::ShellWordsError& e) {
    return fail(net::ErrorKind::construction, std::string("cannot be split into words: ") + e.what());
  }
  if (argv.empty()) return fail(net::ErrorKind::construction, "is empty");

  auto run = env::run_program(argv, environment.to_envp(), config.limits.total);
  if (run.start_error) return fail(net::ErrorKind::dispatch, "cannot be started: " + *run.start_error);
  if (run.timed_out) return fail(net::ErrorKind::timeout, "timed out");
  if (run.exit_code != 0) {
    std::string err;
    if (text::is_valid_utf8(run.err)) err = text::take_chars(text::trim(run.err), 300);
    return fail(net::ErrorKind::dispatch,
                "failed (exit " + std::to_string(run.exit_code) + ")" + (err.empty() ? "" : ": " + err));
  }
  ProcessAnswer answer;
  try {
    answer = json::from_text<ProcessAnswer>(run.out);
  } catch (const json::Error& e) {
    return fail(net::ErrorKind::response, std::string("printed an unreadable answer: ") + e.what());
  }
  if (answer.Version != 1)
    return fail(net::ErrorKind::response, "printed Version " + std::to_string(answer.Version) + "; only 1 is known");
  TimedCredentials out{{answer.AccessKeyId, answer.SecretAccessKey, answer.SessionToken.value_or("")}, std::nullopt};
  if (answer.Expiration) {
    out.expires = net::parse_rfc3339(*answer.Expiration);
    if (!out.expires) return fail(net::ErrorKind::response, "printed an Expiration that is no RFC 3339 time");
  }
  if (out.credentials.access_key_id.empty() || out.credentials.secret_access_key.empty())
    return fail(net::ErrorKind::response, "printed empty keys");
  return out;
}

}  // namespace veydrin::aws
