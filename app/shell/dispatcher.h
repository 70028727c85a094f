#pragma once
// The IPC command dispatcher: finds a command by its exact name, runs a sync command on the
// calling thread and an async one as a task of the runtime's blocking pool (its body may wait on
// the store or the network). Every call is answered exactly once.
#include <span>
#include <string_view>
#include <unordered_map>

#include "app/base/app_handle.h"
#include "app/shell/ipc_command.h"
#include "platform/web_window.h"

namespace veydrin::shell::ipc {

// The table of every command the page can call, in declaration order (command_table.cpp).
std::span<const Command> command_table();

class Dispatcher {
 public:
  Dispatcher(base::AppHandle& app, std::span<const Command> table = command_table());

  // False when no command has this name (the window then answers "Command {} not found").
  bool dispatch(Call call);
  // The window layer's entry.
  bool dispatch(platform::IpcCall call);

  const Command* find(std::string_view name) const;

 private:
  base::AppHandle& app_;
  std::unordered_map<std::string_view, const Command*> by_name_;
};

}  // namespace veydrin::shell::ipc
