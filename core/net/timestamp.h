#pragma once
// Timestamps as APIs write them. Seconds are whole seconds since the Unix epoch (UTC).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veydrin::net {

// Years 1 to 9999: the range every API timestamp can hold.
inline constexpr std::int64_t kMinTimestamp = -62135596800;  // 0001-01-01T00:00:00Z
inline constexpr std::int64_t kMaxTimestamp = 253402300799;  // 9999-12-31T23:59:59Z

// An instant to the nanosecond (seconds since the epoch, then nanoseconds within that second).
struct PreciseInstant {
  std::int64_t seconds = 0;
  std::int32_t nanos = 0;
  auto operator<=>(const PreciseInstant&) const = default;
};

// RFC 3339 date-time with its fraction of a second kept.
std::optional<PreciseInstant> parse_rfc3339_precise(std::string_view text);

// "YYYY-MM-DDTHH:MM:SS", a fraction as `fraction` allows, then a numeric UTC offset with or
// without a colon ("+02:00", "-0530"; never "Z"), the whole text.
enum class Fraction { none, three_digits, any_or_none };
std::optional<PreciseInstant> parse_numeric_offset_time(std::string_view text, Fraction fraction);

// A date-time that carries its own UTC offset: "2024-03-01T10:00:00+02:00", "...+0200", with a
// fraction of any length before the offset, or RFC 3339 ("...Z"). Texts without an offset, blank
// texts and anything else give none.
std::optional<PreciseInstant> parse_time_with_offset(std::string_view text);

// RFC 3339 date-time ("2024-01-31T08:15:00.000Z", "2023-06-01T23:30:00-02:00"): the instant, with
// the fraction of a second dropped. nullopt for anything else (a bare date included).
std::optional<std::int64_t> parse_rfc3339(std::string_view text);
// The calendar date "YYYY-MM-DD" as written in an RFC 3339 text (its own offset), or nullopt.
std::optional<std::string> rfc3339_local_date(std::string_view text);

// "2024-01-31T08:15:00Z". The value must lie within [kMinTimestamp, kMaxTimestamp].
std::string format_iso8601(std::int64_t seconds);

// now - days × 86,400, or nullopt when that leaves the representable range.
std::optional<std::int64_t> seconds_before(std::int64_t now, std::int64_t days);

}  // namespace veydrin::net
