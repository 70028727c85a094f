#pragma once
// The sizes of the product's fixed lists, each typed once: the C++ tests that assert a list's
// size read it from here, and tests/ui/write_ui_contracts.cpp writes them to figures.json for the
// web UI's tests. Adding a provider, a rule, a route, a command or a screen changes its figure
// here and nowhere else in the tests.
#include <cstddef>

namespace veydrin::testing::figures {

// Provider keys with a description and a label row, "aws" included, the program's own "system"
// findings not.
inline constexpr std::size_t kProviderKeys = 47;
// Rows of the provider label table (a key whose label is made from the key has none; an older
// spelling of a key has its own).
inline constexpr std::size_t kLabelRows = 47;
// The keys with a credential form, a monitor form and a monitor: all but "aws", whose profiles,
// rules and phases are its own.
inline constexpr std::size_t kProvidersWithForms = kProviderKeys - 1;

// Scan rule templates the catalogue seeds, and those of them that are AWS's.
inline constexpr std::size_t kRuleTemplates = 244;
inline constexpr std::size_t kAwsRules = 18;

// Tables a fresh data file holds.
inline constexpr std::size_t kStoreTables = 18;

// Commands of the IPC command table.
inline constexpr std::size_t kIpcCommands = 85;
// Operations of the window platform (application, events, images, menus, ...) the main window may call.
inline constexpr std::size_t kMainWindowOperations = 88;

// The local API: paths and operations of its OpenAPI document, and the agent tools it lists.
inline constexpr std::size_t kApiPaths = 58;
inline constexpr std::size_t kApiOperations = 65;
inline constexpr std::size_t kAgentTools = 9;

// Entries of the web UI's navigation, each opening a screen.
inline constexpr std::size_t kNavigationEntries = 18;

}  // namespace veydrin::testing::figures
