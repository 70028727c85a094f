#pragma once
// The application context: configuration constants, permission set and the embedded asset set.
#include "platform/asset_set.h"
#include "platform/web_window.h"

namespace veydrin::shell {

// The asset set generated from the front-end build (embedded_assets.cpp is generated).
const platform::AssetSet& embedded_assets();

platform::AppContext make_app_context();

}  // namespace veydrin::shell
