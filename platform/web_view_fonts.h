#pragma once
// The web view's font configuration: the machine's own, then one rule for each family the page
// names first (font_families.h) that ends the family's list of substitutes at the family itself,
// in the web engine's page process and for requests of a font of a given style only.
//
// The web engine matches a font for every size and weight of text it lays out, and for a family
// asked by name it then sorts out which of the configuration's substitutes are bound strongly, a
// pass that grows with the square of their number. A desktop's configuration follows every
// family with some ninety substitutes, which made these look-ups most of the first screen's style
// work. The rule changes no font: the family is the one the machine's configuration gives for the
// page's stack, and it is matched first from either list; a character it lacks falls to the
// stack's next family, whose substitutes are whole. The lists the engine sorts to find a font for
// such a character ask for no style, and other programs (this one's window included) have their
// own name, so those lists stay as the machine's configuration makes them.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace veydrin::platform {

// Where the configuration lives: a folder of the web view's data folder.
std::filesystem::path web_view_font_folder(const std::filesystem::path& web_data_dir);

// Writes the configuration into `folder` and points FONTCONFIG_FILE at it, for the web engine's
// processes, which start from the real environment; the program's own children get the
// environment captured before (core/env). Call at start-up, before the program starts its
// threads. False, and nothing set, when the folder cannot be written.
bool prepare_web_view_font_configuration(const std::filesystem::path& folder);

// The program name of the web engine's page process, as the font configuration sees it.
inline constexpr std::string_view web_page_process_name = "WebKitWebProcess";

// Replaces the rules with those for `families`, whole or not at all.
bool write_web_view_font_rules(const std::filesystem::path& folder, std::span<const std::string> families);

// The texts written. `machine_configuration` is the file fontconfig would otherwise load, as
// FONTCONFIG_FILE names it or as fontconfig's own "fonts.conf", found on its search path.
std::string web_view_font_configuration(std::string_view machine_configuration, const std::filesystem::path& rules);
std::string web_view_font_rules(std::span<const std::string> families,
                                std::string_view program = web_page_process_name);

}  // namespace veydrin::platform
