#pragma once
// The page's font stacks cut down to the families this machine has. The web view looks up every
// family of a stack for each size and weight of text until one is found, and a family the machine
// lacks costs a full font-configuration match each time: on a machine with few fonts that is most
// of the first frame's style work. A family that is not installed is never chosen, so leaving it
// out changes no glyph on the screen.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/asset_set.h"

namespace veydrin::platform {

using FamilyInstalled = std::function<bool(std::string_view family)>;

// Whether the font configuration can give the web view `family` itself: a font of that family,
// or of a family the configuration puts in its place ahead of the generic fallback (a
// metric-compatible alias, say). When unsure it answers true.
bool font_family_installed(std::string_view family);

// `stack` (a CSS font-family list) without the named families that `installed` denies; generic
// families stay. The stack as given when nothing would be left of it.
std::string installed_font_stack(std::string_view stack, const FamilyInstalled& installed);

// The value of the first declaration of the custom property `name` ("--font-sans") in `css`.
std::string css_custom_property(std::string_view css, std::string_view name);

// A style sheet that sets each of `properties` of the style sheets in `assets` to its installed
// stack: ":root{--font-sans:...}"; empty when no stack loses a family.
std::string installed_font_style(const AssetSet& assets, std::span<const std::string> properties,
                                 const FamilyInstalled& installed = font_family_installed);

}  // namespace veydrin::platform
