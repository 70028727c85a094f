#include "platform/permissions.h"

#include <algorithm>

namespace veydrin::platform {

PermissionSet::PermissionSet(std::string window_label, std::vector<std::string_view> allowed)
    : window_label_(std::move(window_label)), allowed_(std::move(allowed)) {}

bool PermissionSet::allows(std::string_view window_label, bool own_origin, std::string_view operation) const {
  if (!own_origin || window_label != window_label_) return false;
  return std::find(allowed_.begin(), allowed_.end(), operation) != allowed_.end();
}

const PermissionSet& main_window_permissions() {
  static const PermissionSet set("main", {
                                             // application
                                             "app.version",
                                             "app.name",
                                             "app.identifier",
                                             "app.shell_version",
                                             "app.package_type",
                                             "app.listen",
                                             "app.unlisten",
                                             // events
                                             "event.listen",
                                             "event.unlisten",
                                             "event.emit",
                                             "event.emit_to",
                                             // images
                                             "image.from_rgba",
                                             "image.from_bytes",
                                             "image.from_path",
                                             "image.rgba",
                                             "image.size",
                                             // menus
                                             "menu.new",
                                             "menu.default",
                                             "menu.append",
                                             "menu.prepend",
                                             "menu.insert",
                                             "menu.remove",
                                             "menu.remove_at",
                                             "menu.items",
                                             "menu.get",
                                             "menu.popup",
                                             "menu.set_as_app_menu",
                                             "menu.set_as_window_menu",
                                             "menu.set_as_help_menu",
                                             "menu.set_as_windows_menu",
                                             "menu.text",
                                             "menu.set_text",
                                             "menu.is_enabled",
                                             "menu.set_enabled",
                                             "menu.is_checked",
                                             "menu.set_checked",
                                             "menu.set_accelerator",
                                             "menu.set_icon",
                                             // paths
                                             "path.resolve_folder",
                                             "path.resolve",
                                             "path.normalize",
                                             "path.join",
                                             "path.dirname",
                                             "path.extname",
                                             "path.basename",
                                             "path.is_absolute",
                                             // resources
                                             "resources.close",
                                             // tray
                                             "tray.new",
                                             "tray.get",
                                             "tray.remove",
                                             "tray.set_icon",
                                             "tray.set_menu",
                                             "tray.set_tooltip",
                                             "tray.set_title",
                                             "tray.set_visible",
                                             "tray.set_temp_folder",
                                             "tray.set_icon_as_template",
                                             "tray.set_menu_on_left_click",
                                             // web views
                                             "webview.list",
                                             "webview.position",
                                             "webview.size",
                                             "webview.toggle_devtools",
                                             // windows
                                             "window.list",
                                             "window.scale_factor",
                                             "window.inner_position",
                                             "window.outer_position",
                                             "window.inner_size",
                                             "window.outer_size",
                                             "window.title",
                                             "window.theme",
                                             "window.is_fullscreen",
                                             "window.is_minimized",
                                             "window.is_maximized",
                                             "window.is_focused",
                                             "window.is_decorated",
                                             "window.is_resizable",
                                             "window.is_maximizable",
                                             "window.is_minimizable",
                                             "window.is_closable",
                                             "window.is_visible",
                                             "window.is_enabled",
                                             "window.is_always_on_top",
                                             "window.current_monitor",
                                             "window.primary_monitor",
                                             "window.monitors",
                                             "window.monitor_at_point",
                                             "window.cursor_position",
                                             "window.toggle_maximize_from_drag",
                                         });
  return set;
}

std::string acl_refusal(std::string_view operation) {
  return "Command " + std::string(operation) + " not allowed by ACL";
}

}  // namespace veydrin::platform
