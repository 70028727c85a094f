#pragma once
// The three forms of a report file: the JSON document, the CSV table of findings and a one-page
// PDF of text lines. Each takes what it prints and the clock reading it shows; none fails.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/reports/report_source.h"
#include "core/k8s/finding_classification.h"

namespace veydrin::reports {

// kg of CO2e per US dollar of monthly waste, the same in every form.
inline constexpr double co2e_kg_per_dollar = 0.42;

// Members sorted by key at every depth, two-space indentation.
std::string build_report_json(const ReportSource& source, std::span<const k8s::K8sHighConfidenceActionRow> plan,
                              bool include_esg, std::string_view report_id, std::int64_t generated_at);

// One field: quoted (inner quotes doubled) when it holds a comma, a double quote, a line feed or
// a carriage return.
std::string csv_escape(std::string_view field);
// Whether a spreadsheet would run the field as a formula: its first character other than a
// space, tab, carriage return or line feed is "=", "+", "-", "@" or one of their full-width
// forms (U+FF1D, U+FF0B, U+FF0D, U+FF20), or it begins with a tab or a carriage return.
bool is_formula_like(std::string_view field);
// A field that comes from outside: a formula-like one gets a leading "'" so spreadsheets show
// it rather than run it.
std::string csv_guarded_cell(std::string_view field);
std::string build_report_csv(std::span<const json::Value> findings, double total_waste, bool include_esg);

// Appends object `number` with `body` and records its byte offset.
void push_pdf_obj(std::string& buffer, std::vector<std::size_t>& offsets, int number, std::string_view body);
std::string build_report_pdf(const ReportSource& source, std::span<const k8s::K8sHighConfidenceActionRow> plan,
                             bool include_esg, std::int64_t generated_at);

}  // namespace veydrin::reports
