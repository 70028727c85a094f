#pragma once
// The mirror of the schedule table in the setting "api_schedules_json": one compact JSON array,
// written whole after every change and read once when the server starts. Writes are serialised
// with the copy they write, so the last write to land holds the newest table.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/api/local_api_state.h"

namespace veydrin::api {

inline constexpr std::string_view api_schedules_setting = "api_schedules_json";
// Where a stored value that could not be loaded whole is kept before anything overwrites it.
inline constexpr std::string_view unreadable_schedules_setting = "api_schedules_json_unreadable";

// Writes the whole table; the store's or the writer's error text on failure (the table in
// memory is never rolled back).
std::optional<std::string> persist_schedules_to_db(const LocalApiState& state);

// The stored table, or the error text when the store cannot be opened or read. A missing or
// empty value is the empty table. A value that is not an array of schedules loads none; of
// records that repeat an id the later one loads. In both cases the stored text is first copied
// to "api_schedules_json_unreadable" with one log line; when even that copy fails, the state's
// table refuses every write, so the text is never overwritten.
std::variant<ScheduleMap, std::string> load_schedules_from_db(const LocalApiState& state);

}  // namespace veydrin::api
