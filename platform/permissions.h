#pragma once
// What a page may call of the window layer's own operations. The one capability applies to the
// window labelled "main" and to pages of the application's own origin; it grants the default
// operations of each module and nothing else. The application's own IPC commands are not in the
// table: the dispatcher decides about them.
#include <string>
#include <string_view>
#include <vector>

namespace veydrin::platform {

class PermissionSet {
 public:
  PermissionSet(std::string window_label, std::vector<std::string_view> allowed);
  // True only for the set's window, a page of the application's origin and an allowed operation.
  bool allows(std::string_view window_label, bool own_origin, std::string_view operation) const;
  const std::vector<std::string_view>& allowed() const { return allowed_; }

 private:
  std::string window_label_;
  std::vector<std::string_view> allowed_;
};

// The permission set of the main window (88 operations).
const PermissionSet& main_window_permissions();

// The refusal text for an operation that the calling window may not call.
std::string acl_refusal(std::string_view operation);

}  // namespace veydrin::platform
