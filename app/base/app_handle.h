#pragma once
// What command bodies, start-up and the local API get of the application: the runtime, the
// registered AppState and the way to send events to the page.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <string>

#include "app/base/data_file_status.h"
#include "app/base/runtime.h"

namespace veydrin::base {

struct AppState {
  std::filesystem::path db_path;
  // One permit; copies of the state share it.
  std::shared_ptr<std::counting_semaphore<1>> semaphore = std::make_shared<std::counting_semaphore<1>>(1);
  // How the start-up's opening of the store stands; copies of the state share it.
  std::shared_ptr<DataFileWatch> data_file = std::make_shared<DataFileWatch>();
};

class AppHandle {
 public:
  using Emitter = std::function<void(std::string event, std::string payload_json)>;

  explicit AppHandle(Runtime& runtime, Emitter emitter = {}) : runtime_(runtime), emitter_(std::move(emitter)) {}

  Runtime& runtime() const { return runtime_; }

  // Registers the state; the setup step does this once, before the page loads.
  void manage(AppState state) {
    std::lock_guard lock(mutex_);
    state_ = std::make_shared<const AppState>(std::move(state));
  }
  std::shared_ptr<const AppState> state() const {
    std::lock_guard lock(mutex_);
    if (!state_) throw std::runtime_error("the application state is not registered yet");
    return state_;
  }
  // The state, or null while none is registered.
  std::shared_ptr<const AppState> state_if_registered() const {
    std::lock_guard lock(mutex_);
    return state_;
  }

  void set_emitter(Emitter emitter) {
    std::lock_guard lock(mutex_);
    emitter_ = std::move(emitter);
  }
  // Sends an event to the page (from any thread); dropped when no window is attached.
  void emit(std::string event, std::string payload_json) const {
    Emitter emitter;
    {
      std::lock_guard lock(mutex_);
      emitter = emitter_;
    }
    if (emitter) emitter(std::move(event), std::move(payload_json));
  }

 private:
  Runtime& runtime_;
  mutable std::mutex mutex_;
  std::shared_ptr<const AppState> state_;
  Emitter emitter_;
};

}  // namespace veydrin::base
