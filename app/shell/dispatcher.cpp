#include "app/shell/dispatcher.h"

#include <memory>

#include "core/json/writer.h"

namespace veydrin::shell::ipc {

// Never throws: bytes that are not UTF-8 (an operating system's file name, say) become U+FFFD,
// so every call is still answered.
std::string error_json(std::string_view text) {
  std::string out;
  json::append_quoted(out, text);
  return out;
}

Payload parse_payload(const Call& call) { return read_payload(call.bytes_payload, call.payload); }

void let_go_of_payload(const base::AppHandle& app, const Call& call, Payload payload) {
  // Below this a tree frees in a few milliseconds at most.
  constexpr std::size_t kLargeText = std::size_t{1} << 20;
  if (call.payload.size() < kLargeText) return;
  app.runtime().spawn_blocking(
      [tree = std::make_shared<json::Value>(std::move(payload.value))]() mutable { tree.reset(); });
}

Dispatcher::Dispatcher(base::AppHandle& app, std::span<const Command> table) : app_(app) {
  for (const auto& c : table) by_name_.emplace(c.name, &c);
}

const Command* Dispatcher::find(std::string_view name) const {
  // The shortest name has 8 bytes, the longest 34.
  if (name.size() < 8 || name.size() > 34) return nullptr;
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

bool Dispatcher::dispatch(Call call) {
  const Command* command = find(call.command);
  if (!command) return false;
  if (command->mode == Mode::Sync) {
    command->run(app_, call);
    return true;
  }
  base::AppHandle& app = app_;
  auto reply = call.reply;
  auto run = [command, &app, call = std::move(call)]() mutable { command->run(app, call); };
  auto reject = [reply](std::string text) { reply->reject(error_json(text)); };
  if (command->mode == Mode::Scan)
    app_.runtime().spawn_scan(std::move(run), std::move(reject));
  else
    app_.runtime().spawn_blocking(std::move(run), std::move(reject));
  return true;
}

bool Dispatcher::dispatch(platform::IpcCall call) {
  return dispatch(Call{std::move(call.command), call.bytes_payload, std::move(call.payload), std::move(call.reply)});
}

}  // namespace veydrin::shell::ipc
