#pragma once
// The scan results screen's CSV report of every finding on its list, written in the back end a
// row at a time, so that a million findings stream to the file instead of passing through the
// page. The file is the one the page wrote, byte for byte: the byte-order mark, six summary lines,
// an empty line, the header and one line per finding; every value written as the page's
// JavaScript wrote it (Number.prototype.toFixed, the details wrapped at 58 UTF-16 units with
// JavaScript's white space) and every cell through the page's formula guard and quoting.
#include <cstddef>
#include <string>
#include <string_view>

namespace veydrin::reports {

// One finding's line: its texts as stored, its monthly cost, and its CO2e estimate.
struct CsvReportRow {
  std::string_view provider;
  std::string_view region;
  std::string_view resource_type;
  std::string_view id;
  std::string_view details;
  std::string_view action_type;
  double cost = 0;
  double co2e_monthly_kg = 0;
  std::string_view co2e_profile;
  double emission_factor = 0;    // kg per US dollar and month
  double action_multiplier = 0;  // the action's share of the factor
};

// The summary of the whole list: the sums are taken in the list's order, as the page added.
struct CsvReportTotals {
  std::size_t count = 0;
  double savings = 0;          // finite costs only
  double co2e_monthly_kg = 0;  // the rows' estimates
};

// The byte-order mark, the summary lines, the empty line and the header. `generated_at` is the
// time as the page shows it (local "YYYY-MM-DD HH:MM").
void append_csv_report_head(std::string& out, std::string_view generated_at, const CsvReportTotals& totals);
// What writing a row needs besides the row, kept by a caller that writes many.
struct CsvReportScratch {
  std::string wrapped;
  std::string number;
};
void append_csv_report_row(std::string& out, const CsvReportRow& row, CsvReportScratch& scratch);

// JavaScript's `value.toFixed(digits)`: correctly rounded, a tie away from zero, "-0" as "0",
// and from 1e21 on the number's own text ("1e+21").
std::string js_to_fixed(double value, int digits);
// The page's wrapText: every run of JavaScript white space one blank, trimmed, then words filled
// greedily into lines of at most `width` UTF-16 units (a longer word alone), joined by line feeds.
std::string wrap_text(std::string_view text, std::size_t width);
void wrap_text_into(std::string& out, std::string_view text, std::size_t width);
// The page's csvCell for a text: a leading "'" where a spreadsheet would read a formula, quoted
// with inner quotes doubled when it holds a quote, a comma, a line feed or a carriage return.
void append_csv_cell(std::string& out, std::string_view text);

}  // namespace veydrin::reports
