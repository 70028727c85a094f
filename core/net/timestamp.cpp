#include "core/net/timestamp.h"

#include <cstdio>

#include "core/text/utf8.h"

namespace veydrin::net {
namespace {

// Howard Hinnant's civil-date algorithms.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

// A left-to-right reader of one date-time text: every piece must be where it is expected.
class TimeText {
 public:
  explicit TimeText(std::string_view text) : text_(text) {}

  bool digits(int count, int& out) {
    if (pos_ + count > text_.size()) return false;
    out = 0;
    for (int i = 0; i < count; ++i) {
      char c = text_[pos_ + i];
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    pos_ += count;
    return true;
  }
  bool take_any(std::string_view chars) {
    if (pos_ < text_.size() && chars.find(text_[pos_]) != std::string_view::npos) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool take(char c) { return take_any(std::string_view(&c, 1)); }
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool at_end() const { return pos_ == text_.size(); }

  // "." and one or more digits (exactly `exact` when it is not 0); the first nine make the
  // nanoseconds.
  bool fraction(int exact, std::int32_t& nanos) {
    if (!take('.')) return false;
    int count = 0;
    nanos = 0;
    for (; pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; ++pos_, ++count)
      if (count < 9) nanos = nanos * 10 + (text_[pos_] - '0');
    if (count == 0 || (exact > 0 && count != exact)) return false;
    for (int i = count; i < 9; ++i) nanos *= 10;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

unsigned days_in_month(int y, int m) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

struct LocalTime {
  int year, month, day, hour, minute, second;
  std::int32_t nanos = 0;
};

// "YYYY-MM-DD", one of `separators`, "HH:MM:SS", each field in its range.
bool read_date_time(TimeText& t, LocalTime& out, std::string_view separators) {
  if (!(t.digits(4, out.year) && t.take('-') && t.digits(2, out.month) && t.take('-') && t.digits(2, out.day) &&
        t.take_any(separators) && t.digits(2, out.hour) && t.take(':') && t.digits(2, out.minute) && t.take(':') &&
        t.digits(2, out.second)))
    return false;
  return out.month >= 1 && out.month <= 12 && out.day >= 1 &&
         static_cast<unsigned>(out.day) <= days_in_month(out.year, out.month) && out.hour <= 23 && out.minute <= 59 &&
         out.second <= 60;
}

// A sign, two-digit hours, an optional (or required) colon and two-digit minutes.
bool read_offset(TimeText& t, bool colon_required, int& offset_seconds) {
  int sign = t.take('+') ? 1 : t.take('-') ? -1 : 0;
  int hours = 0, minutes = 0;
  if (sign == 0 || !t.digits(2, hours)) return false;
  bool colon = t.take(':');
  if ((colon_required && !colon) || !t.digits(2, minutes) || hours > 23 || minutes > 59) return false;
  offset_seconds = sign * (hours * 3600 + minutes * 60);
  return true;
}

PreciseInstant to_instant(const LocalTime& local, int offset_seconds) {
  std::int64_t days = days_from_civil(local.year, static_cast<unsigned>(local.month), static_cast<unsigned>(local.day));
  return {days * 86'400 + local.hour * 3600 + local.minute * 60 + local.second - offset_seconds, local.nanos};
}

}  // namespace

std::optional<PreciseInstant> parse_rfc3339_precise(std::string_view text) {
  TimeText t(text);
  LocalTime local{};
  if (!read_date_time(t, local, "Tt ")) return std::nullopt;
  if (t.peek() == '.' && !t.fraction(0, local.nanos)) return std::nullopt;
  int offset = 0;
  if (!t.take_any("Zz") && !read_offset(t, true, offset)) return std::nullopt;
  if (!t.at_end()) return std::nullopt;
  return to_instant(local, offset);
}

std::optional<PreciseInstant> parse_numeric_offset_time(std::string_view text, Fraction fraction) {
  TimeText t(text);
  LocalTime local{};
  if (!read_date_time(t, local, "T")) return std::nullopt;
  bool has_fraction = t.peek() == '.';
  if (has_fraction &&
      (fraction == Fraction::none || !t.fraction(fraction == Fraction::three_digits ? 3 : 0, local.nanos)))
    return std::nullopt;
  if (!has_fraction && fraction == Fraction::three_digits) return std::nullopt;
  int offset = 0;
  if (!read_offset(t, false, offset) || !t.at_end()) return std::nullopt;
  return to_instant(local, offset);
}

std::optional<PreciseInstant> parse_time_with_offset(std::string_view text) {
  if (text::is_blank(text)) return std::nullopt;
  for (auto fraction : {Fraction::none, Fraction::three_digits, Fraction::any_or_none})
    if (auto instant = parse_numeric_offset_time(text, fraction)) return instant;
  return parse_rfc3339_precise(text);
}

std::optional<std::int64_t> parse_rfc3339(std::string_view s) {
  auto instant = parse_rfc3339_precise(s);
  if (!instant) return std::nullopt;
  return instant->seconds;
}

std::optional<std::string> rfc3339_local_date(std::string_view text) {
  if (!parse_rfc3339(text)) return std::nullopt;
  return std::string(text.substr(0, 10));
}

std::string format_iso8601(std::int64_t seconds) {
  std::int64_t days = seconds / 86400, rem = seconds % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  std::int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(y), m, d,
                static_cast<long long>(rem / 3600), static_cast<long long>(rem % 3600 / 60),
                static_cast<long long>(rem % 60));
  return buf;
}

std::optional<std::int64_t> seconds_before(std::int64_t now, std::int64_t days) {
  std::int64_t window, start;
  if (__builtin_mul_overflow(days, std::int64_t{86400}, &window) || __builtin_sub_overflow(now, window, &start))
    return std::nullopt;
  if (start < kMinTimestamp || start > kMaxTimestamp) return std::nullopt;
  return start;
}

}  // namespace veydrin::net
