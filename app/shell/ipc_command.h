#pragma once
// One IPC command: its name, its mode, its arguments (key and kind, in decoding order) and its
// body. The body is called with the application handle and the decoded arguments; what it
// returns is written as JSON (void gives null), what it throws rejects the call with its text.
//
//   command("delete_proxy_profile", Mode::Async, delete_proxy_profile_body, text("id"))
//
// A body that a later part of the program provides is `not_yet`: the call is decoded as usual
// and then answered "{command} is not available in this build yet".
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/base/app_handle.h"
#include "app/base/runtime.h"
#include "app/shell/ipc_args.h"
#include "core/json/prewritten.h"
#include "core/json/value.h"
#include "platform/web_window.h"

namespace veydrin::shell::ipc {

// Sync runs on the calling thread; Async on the blocking pool; Scan on the scan pool, for
// commands that hold a thread for minutes (so they never starve the other commands).
enum class Mode { Sync, Async, Scan };

struct NotYet {};
inline constexpr NotYet not_yet{};

// Argument kinds, named as the command table names them.
inline Arg<std::string> text(std::string_view key) { return {key}; }
inline Arg<std::optional<std::string>> optional_text(std::string_view key) { return {key}; }
inline Arg<std::int64_t> whole(std::string_view key) { return {key}; }
inline Arg<std::optional<std::int64_t>> optional_whole(std::string_view key) { return {key}; }
inline Arg<bool> flag(std::string_view key) { return {key}; }
inline Arg<std::optional<bool>> optional_flag(std::string_view key) { return {key}; }
inline Arg<std::optional<std::vector<std::string>>> optional_texts(std::string_view key) { return {key}; }
inline Arg<json::Value> value(std::string_view key) { return {key}; }
template <class Record>
Arg<Record> record(std::string_view key) {
  return {key};
}

// A call as the dispatcher hands it to a command.
struct Call {
  std::string command;
  bool bytes_payload = false;
  std::string payload;  // JSON text, or the raw bytes
  std::shared_ptr<platform::IpcReply> reply;
};

struct Command {
  std::string_view name;
  Mode mode;
  // Decodes, runs the body and answers the call; never throws.
  std::function<void(const base::AppHandle&, Call&)> run;
  // The keys the call's arguments are read from, in decoding order, and the members of the
  // record it answers with (of each element, for a list); the page's tests compare its calls
  // with them. None for an answer that is no record (a text, a number, free JSON, null).
  std::vector<std::string_view> arguments;
  std::vector<std::string_view> answer_members;
};

template <class T>
std::vector<std::string_view> answer_members() {
  if constexpr (json::Described<T>) {
    std::vector<std::string_view> keys;
    json::for_each_field<T>([&](auto, const auto& field) { keys.push_back(field.key); });
    return keys;
  } else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string> &&
                       !std::is_same_v<T, json::Value>) {
    return answer_members<typename T::value_type>();  // a list or an optional value
  } else {
    return {};
  }
}

// The JSON text of an error (a JSON string).
std::string error_json(std::string_view text);
Payload parse_payload(const Call& call);
// Lets go of a payload once its arguments are decoded. The tree read from a large text is freed
// on the blocking pool, beside the body: a million findings are tens of millions of small
// allocations, and freeing them held the call's thread for seconds after its answer, slowing
// the work its body had started (the results view built from a save) on every other thread.
void let_go_of_payload(const base::AppHandle& app, const Call& call, Payload payload);

template <class Body, class... A>
Command command(std::string_view name, Mode mode, Body body, Arg<A>... args) {
  auto run = [name, body = std::move(body), args...](const base::AppHandle& app, Call& call) {
    try {
      std::tuple<A...> decoded = [&] {
        Payload payload = parse_payload(call);
        // Braced initialisation decodes the arguments in declaration order; the first failure ends it.
        std::tuple<A...> out{decode_arg<A>(name, payload, args.key)...};
        let_go_of_payload(app, call, std::move(payload));
        return out;
      }();
      if constexpr (std::is_same_v<Body, NotYet>) {
        (void)decoded;
        call.reply->reject(error_json(std::string(name) + " is not available in this build yet"));
      } else {
        using Result = decltype(std::apply([&](auto&... a) { return body(app, std::move(a)...); }, decoded));
        if constexpr (std::is_void_v<Result>) {
          std::apply([&](auto&... a) { body(app, std::move(a)...); }, decoded);
          call.reply->resolve("null");
        } else {
          auto result = std::apply([&](auto&... a) { return body(app, std::move(a)...); }, decoded);
          if constexpr (std::is_same_v<Result, json::Prewritten>) {
            call.reply->resolve(std::move(result.text));  // a large text is not copied again
          } else {
            call.reply->resolve(json::to_json(result));
          }
        }
      }
    } catch (...) {
      call.reply->reject(error_json(base::current_exception_text()));
    }
  };
  std::vector<std::string_view> answer;
  if constexpr (!std::is_same_v<Body, NotYet>)
    answer = answer_members<std::remove_cvref_t<std::invoke_result_t<Body&, const base::AppHandle&, A...>>>();
  return Command{name, mode, std::move(run), {args.key...}, std::move(answer)};
}

}  // namespace veydrin::shell::ipc
