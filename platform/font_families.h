#pragma once
// The page's font stacks cut down to the families this machine has, and led by the family the
// machine draws them with. The web view looks up every family of a stack for each size and
// weight of text until one is found, and a family the machine lacks costs a full
// font-configuration match each time: on a machine with few fonts that is most of the first
// frame's style work. A family that is not installed is never chosen, so leaving it out changes
// no glyph on the screen; naming the family a generic one resolves to lets the web view's own
// font configuration make its look-ups short (web_view_fonts.h), and draws the same font.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The family the font configuration draws `family` (a generic one included) with for regular
// upright text: the first name of the font it matches. Empty when it matches none.
std::string font_family_resolved(std::string_view family);
using FamilyResolved = std::function<std::string(std::string_view family)>;

// `stack` with the family its first entry resolves to named ahead of it, so that the web view
// asks for that family by name (see web_view_fonts.h for why that is cheaper). Sets `*named` to
// the family when it names one. Unchanged when the first entry already is that family, when the
// stack is `monospace` alone (the web view sizes such text apart), and when the name would need
// escaping in CSS.
std::string named_font_stack(std::string_view stack, const FamilyResolved& resolved, std::string* named);

struct PageFontStacks {
  std::string style;                        // ":root{--font-sans:...;}"; empty when no stack changes
  std::vector<std::string> named_families;  // the families named first, each once
};

// The stacks that the custom properties `properties` ("--font-sans") of the style sheets in
// `assets` hold, cut to the installed families and with the family they resolve to named first.
PageFontStacks page_font_stacks(const AssetSet& assets, std::span<const std::string> properties,
                                const FamilyInstalled& installed = font_family_installed,
                                const FamilyResolved& resolved = font_family_resolved);

}  // namespace veydrin::platform
