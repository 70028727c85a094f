#include "app/reports/report_writers.h"

#include <algorithm>
#include <cmath>

#include "app/reports/report_findings.h"
#include "core/json/indented_text.h"
#include "core/json/number_format.h"

namespace veydrin::reports {

namespace {

constexpr std::size_t pdf_finding_lines = 30;
constexpr std::size_t pdf_plan_lines = 12;
constexpr std::size_t pdf_page_lines = 45;

std::string money(double value) { return json::format_fixed(value, 2); }

// The page font covers ASCII only: one "?" for each other character (not for each byte).
std::string ascii_for_page(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else if ((byte & 0xC0) != 0x80) {
      out += '?';  // the first byte of a character; its continuation bytes add nothing
    }
  }
  return out;
}

std::string pdf_string_body(std::string_view line) {
  std::string out;
  for (const char c : ascii_for_page(line)) {
    if (c == '\\' || c == '(' || c == ')') out += '\\';
    out += c;
  }
  return out;
}

std::vector<std::string> pdf_lines(const ReportSource& source, std::span<const k8s::K8sHighConfidenceActionRow> plan,
                                   bool include_esg, std::int64_t generated_at) {
  std::vector<std::string> lines{
      "Veydrin Report",
      "Generated at (unix): " + std::to_string(generated_at),
      "Scan history ID: " + (source.scan_history_id ? std::to_string(*source.scan_history_id) : std::string("none")),
      "Status: " + source.scan_status,
      "Potential Monthly Savings: $" + money(source.total_waste),
  };
  if (include_esg) {
    lines.push_back("Estimated CO2e Reduction: " + money(source.total_waste * co2e_kg_per_dollar) + " kg/month");
  }
  lines.emplace_back();
  lines.emplace_back("Top Findings:");
  const std::size_t listed = std::min(source.findings.size(), pdf_finding_lines);
  for (std::size_t i = 0; i < listed; ++i) {
    const json::Value& finding = source.findings[i];
    lines.push_back("- " + std::string(finding_text(finding, "provider")) + " | " +
                    std::string(finding_text(finding, "resource_type")) + " | $" + money(finding_cost(finding)));
  }
  if (!plan.empty()) {
    lines.emplace_back();
    lines.emplace_back("K8s High-Confidence Action Plan:");
    for (std::size_t i = 0; i < std::min(plan.size(), pdf_plan_lines); ++i) {
      const auto& row = plan[i];
      lines.push_back(std::to_string(row.priority) + ". " + row.action_key + " | findings " +
                      std::to_string(row.findings) + " | $" + money(row.estimated_monthly_waste) + " | " +
                      row.recommendation);
    }
  }
  if (lines.size() > pdf_page_lines) lines.resize(pdf_page_lines);
  return lines;
}

std::string ten_digits(std::size_t offset) {
  std::string digits = std::to_string(offset);
  return std::string(digits.size() < 10 ? 10 - digits.size() : 0, '0') + digits;
}

}  // namespace

std::string build_report_json(const ReportSource& source, std::span<const k8s::K8sHighConfidenceActionRow> plan,
                              bool include_esg, std::string_view report_id, std::int64_t generated_at) {
  json::Value document = json::Value::object();
  document["estimated_co2e_kg_monthly"] =
      include_esg ? json::Value(source.total_waste * co2e_kg_per_dollar) : json::Value(nullptr);
  document["findings"] = json::Value(source.findings);
  document["generated_at"] = generated_at;
  json::Value rows = json::Value::array();
  for (const auto& row : plan) rows.push_back(json::to_value(row));
  document["k8s_action_plan"] = std::move(rows);
  document["report_id"] = report_id;
  document["scan_history_id"] = source.scan_history_id ? json::Value(*source.scan_history_id) : json::Value(nullptr);
  document["scan_status"] = source.scan_status;
  document["total_waste"] = std::isfinite(source.total_waste) ? json::Value(source.total_waste) : json::Value(nullptr);
  return json::dump_indented(document);
}

std::string csv_escape(std::string_view field) {
  if (field.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(field);
  std::string out = "\"";
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

bool is_formula_like(std::string_view field) {
  if (!field.empty() && (field.front() == '\t' || field.front() == '\r')) return true;
  const std::size_t first = field.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  const std::string_view rest = field.substr(first);
  if (std::string_view("=+-@").find(rest.front()) != std::string_view::npos) return true;
  // The full-width forms, U+FF1D, U+FF0B, U+FF0D and U+FF20, which spreadsheets also take.
  for (std::string_view wide : {"\xef\xbc\x9d", "\xef\xbc\x8b", "\xef\xbc\x8d", "\xef\xbc\xa0"})
    if (rest.starts_with(wide)) return true;
  return false;
}

std::string csv_guarded_cell(std::string_view field) {
  return csv_escape(is_formula_like(field) ? "'" + std::string(field) : std::string(field));
}

std::string build_report_csv(std::span<const json::Value> findings, double total_waste, bool include_esg) {
  std::string out = "provider,resource_id,name,resource_type,region,estimated_monthly_cost,currency\n";
  for (const json::Value& finding : findings) {
    for (const std::string_view member : {"provider", "id", "name", "resource_type", "region"}) {
      out += csv_guarded_cell(finding_text(finding, member));
      out += ',';
    }
    out += money(finding_cost(finding));
    out += ",USD\n";
  }
  if (include_esg) {
    out += "\nsummary_metric,value\nestimated_co2e_kg_monthly," + money(total_waste * co2e_kg_per_dollar) + "\n";
  }
  return out;
}

void push_pdf_obj(std::string& buffer, std::vector<std::size_t>& offsets, int number, std::string_view body) {
  offsets.push_back(buffer.size());
  buffer += std::to_string(number);
  buffer += " 0 obj\n";
  buffer += body;
  buffer += "\nendobj\n";
}

std::string build_report_pdf(const ReportSource& source, std::span<const k8s::K8sHighConfidenceActionRow> plan,
                             bool include_esg, std::int64_t generated_at) {
  std::string stream = "BT\n/F1 11 Tf\n50 780 Td\n14 TL\n";
  for (const std::string& line : pdf_lines(source, plan, include_esg, generated_at)) {
    stream += '(';
    stream += pdf_string_body(line);
    stream += ") Tj\nT*\n";
  }
  stream += "ET\n";

  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  push_pdf_obj(pdf, offsets, 1, "<< /Type /Catalog /Pages 2 0 R >>");
  push_pdf_obj(pdf, offsets, 2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  push_pdf_obj(pdf, offsets, 3,
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
               "/Contents 5 0 R >>");
  push_pdf_obj(pdf, offsets, 4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  push_pdf_obj(pdf, offsets, 5, "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream");

  const std::size_t xref_offset = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n";
  pdf += "0000000000 65535 f \n";
  for (const std::size_t offset : offsets) pdf += ten_digits(offset) + " 00000 n \n";
  pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
  return pdf;
}

}  // namespace veydrin::reports
