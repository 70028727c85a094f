#include "tests/support/proof_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <stdexcept>
#include <utility>

namespace veydrin::testing {
namespace {

constexpr std::array<std::pair<std::string_view, ProofMark>, 5> kMarks{{
    {"shows use", ProofMark::shows_use},
    {"passing state", ProofMark::passing_state},
    {"protection", ProofMark::protection},
    {"billing term", ProofMark::billing_term},
    {"not about use", ProofMark::not_about_use},
}};

std::string_view mark_name(ProofMark mark) {
  for (const auto& [name, value] : kMarks)
    if (value == mark) return name;
  return "?";
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The cells of a Markdown table row "| a | b | c |".
std::vector<std::string> cells_of(std::string_view line) {
  std::vector<std::string> cells;
  line = trimmed(line);
  line.remove_prefix(1);
  if (!line.empty() && line.back() == '|') line.remove_suffix(1);
  while (true) {
    const auto bar = line.find('|');
    cells.emplace_back(trimmed(line.substr(0, bar)));
    if (bar == std::string_view::npos) break;
    line.remove_prefix(bar + 1);
  }
  return cells;
}

bool is_separator(const std::vector<std::string>& cells) {
  return std::ranges::all_of(cells, [](const std::string& cell) {
    return !cell.empty() && cell.find_first_not_of("-: ") == std::string::npos;
  });
}

// A failing request names its resource first: "i-1 CPUUtilization".
bool names_resource(const Unjudged& unjudged, const std::string& id) {
  return unjudged.request == id || unjudged.request.starts_with(id + " ");
}

}  // namespace

std::filesystem::path source_root() { return VEYDRIN_SOURCE_DIR; }

ProofTable read_proof_table(const std::string& relative_path, const std::filesystem::path& root) {
  std::ifstream in(root / relative_path);
  if (!in) throw std::runtime_error(relative_path + ": cannot be read");
  ProofTable table;
  table.path = relative_path;
  const std::map<std::string_view, std::string ProofTable::*> headers{{"rule", &ProofTable::rule},
                                                                      {"check", &ProofTable::check},
                                                                      {"description", &ProofTable::description},
                                                                      {"unused", &ProofTable::unused}};
  auto fail = [&](int line, const std::string& why) {
    throw std::runtime_error(relative_path + ":" + std::to_string(line) + ": " + why);
  };
  bool table_head_seen = false;
  std::set<std::string> cases;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    const std::string_view row = trimmed(text);
    if (row.starts_with("- ")) {
      const auto colon = row.find(':');
      if (colon == std::string_view::npos) fail(line, "a header line without \"key: value\"");
      const auto key = trimmed(row.substr(2, colon - 2));
      const auto header = headers.find(key);
      if (header == headers.end()) fail(line, "unknown header \"" + std::string(key) + "\"");
      table.*header->second = trimmed(row.substr(colon + 1));
      continue;
    }
    if (!row.starts_with("|")) continue;
    const auto cells = cells_of(row);
    if (cells.size() != 3) fail(line, "a row of " + std::to_string(cells.size()) + " cells, not 3");
    if (!table_head_seen) {
      if (cells != std::vector<std::string>{"member", "mark", "case"})
        fail(line, "the table's head is not | member | mark | case |");
      table_head_seen = true;
      continue;
    }
    if (is_separator(cells)) continue;
    ProofRow proof_row{cells[0], ProofMark::not_about_use, cells[2], line};
    const auto mark =
        std::ranges::find(kMarks, std::string_view(cells[1]), &std::pair<std::string_view, ProofMark>::first);
    if (mark == kMarks.end()) fail(line, "unknown mark \"" + cells[1] + "\"");
    proof_row.mark = mark->second;
    if (proof_row.member.empty()) fail(line, "a row without its member");
    if (proof_row.mark == ProofMark::not_about_use) {
      if (!proof_row.case_id.empty()) fail(line, proof_row.member + " is not about use but names a case");
    } else {
      if (proof_row.case_id.empty()) fail(line, proof_row.member + " is marked " + cells[1] + " but has no case");
      if (!cases.insert(proof_row.case_id).second) fail(line, "case " + proof_row.case_id + " feeds two members");
      if (proof_row.case_id == table.unused) fail(line, "the unused resource cannot be the case of a member");
    }
    table.rows.push_back(std::move(proof_row));
  }
  for (const auto& [key, member] : headers)
    if ((table.*member).empty()) throw std::runtime_error(relative_path + ": no \"- " + std::string(key) + ":\" line");
  if (table.rows.empty()) throw std::runtime_error(relative_path + ": no member rows");
  std::string_view rest = table.rule;
  while (true) {
    const auto comma = rest.find(',');
    const auto id = trimmed(rest.substr(0, comma));
    if (id.empty()) throw std::runtime_error(relative_path + ": an empty rule id in \"" + table.rule + "\"");
    table.rules.emplace_back(id);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return table;
}

std::vector<std::string> proof_table_paths(const std::filesystem::path& root) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "tests")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.ends_with(".proof.md"))
      paths.push_back(std::filesystem::relative(entry.path(), root).generic_string());
  }
  std::ranges::sort(paths);
  return paths;
}

ProofRun::ProofRun(const std::string& relative_path, const std::filesystem::path& root)
    : table_(read_proof_table(relative_path, root)) {}

void ProofRun::judge(const CheckResult& result, const std::vector<std::string>& fed) {
  for (const std::string& id : fed) {
    if (id == table_.unused) {
      const bool found = std::ranges::any_of(
          result.found, [&](const WastedResource& f) { return f.id == id && f.action_type == "DELETE"; });
      EXPECT_TRUE(found) << table_.path << ": the unused resource " << id << " got no DELETE advice";
      unused_fed_ = true;
      continue;
    }
    const auto row = std::ranges::find(table_.rows, id, &ProofRow::case_id);
    if (row == table_.rows.end()) continue;  // a resource of the fixture that feeds no member
    judged_.insert(id);
    for (const WastedResource& f : result.found) {
      if (f.id != id) continue;
      EXPECT_NE(f.action_type, "DELETE") << table_.path << ":" << row->line << ": " << row->member << " ("
                                         << mark_name(row->mark) << ") fed by " << id
                                         << " still gets DELETE: " << f.details;
      EXPECT_NE(row->mark, ProofMark::passing_state)
          << table_.path << ":" << row->line << ": " << row->member << " is a passing state, yet " << id
          << " is a finding (" << f.action_type << ": " << f.details << ")";
    }
    if (row->mark == ProofMark::passing_state) {
      for (const Unjudged& u : result.unjudged)
        EXPECT_FALSE(names_resource(u, id))
            << table_.path << ":" << row->line << ": " << row->member << " is a passing state, yet " << id
            << " is a failure record: " << u.request << ": " << u.reason;
    }
  }
}

ProofRun::~ProofRun() {
  for (const ProofRow& row : table_.rows)
    if (row.mark != ProofMark::not_about_use && !judged_.contains(row.case_id))
      ADD_FAILURE() << table_.path << ":" << row.line << ": " << row.member << " (" << mark_name(row.mark)
                    << ") has no case in the table test: " << row.case_id << " was never fed and judged";
  if (!unused_fed_)
    ADD_FAILURE() << table_.path << ": the unused resource " << table_.unused << " was never fed and judged";
}

}  // namespace veydrin::testing
