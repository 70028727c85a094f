// GPU telemetry as the tools print it: nvidia-smi --format=csv,noheader,nounits, and rocm-smi
// --json as rocm_smi.py (ROCm 6.2) prints it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "core/ai_runtime/ai_findings.h"
#include "core/ai_runtime/gpu_probe.h"
#include "core/json/codec.h"
#include "tests/support/fake_tools.h"

namespace ai = veydrin::ai_runtime;
using veydrin::process::ToolRun;

TEST(AiDevices, NvidiaCsvLines) {
  const auto devices = ai::parse_nvidia_smi_csv(
      "0, NVIDIA A100-SXM4-40GB, 5, 1024, 40960, 250.5, 33\r\n"
      "1, Tesla T4, [N/A], 1024, 40960, [Not Supported], 33\n"
      "\n"
      "2, six, parts, only, here, 1\n"
      "3, eight, 1, 2, 3, 4, 5, extra\n");
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].name, "NVIDIA A100-SXM4-40GB");
  EXPECT_EQ(devices[0].power_draw_w, 250.5);
  EXPECT_EQ(devices[1].utilization_gpu_pct, 0.0);
  EXPECT_EQ(devices[1].power_draw_w, 0.0);
  EXPECT_EQ(devices[1].memory_total_mib, 40960);
  EXPECT_EQ(devices[1].temperature_c, 33.0);
  EXPECT_EQ(devices[1].known, (ai::AiDeviceSnapshot::Known{false, true, false}));
  EXPECT_EQ(devices[2].device_id, "3");
  EXPECT_EQ(veydrin::json::to_json(devices[1]),
            R"({"device_id":"1","name":"Tesla T4","utilization_gpu_pct":0.0,"memory_used_mib":1024,)"
            R"("memory_total_mib":40960,"power_draw_w":0.0,"temperature_c":33.0})");
}

TEST(AiDevices, RocmCardsAndNumbers) {
  const auto devices = ai::parse_rocm_smi_json(
      R"j({"card1": {"GPU use (%)": "45%", "GPU memory use (%)": "0.01"}, "card0": {"GPU use (%)": "45 %",
          "Card series": "MI210", "GPU memory use (%)": "50"}, "card10": "odd", "card2": {"GPU use (%)": "45% "},
          "card3": {"GPU use (%)": 45}})j");
  ASSERT_EQ(devices.size(), 5u);
  const char* order[] = {"card0", "card1", "card10", "card2", "card3"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(devices[i].device_id, order[i]);
  EXPECT_EQ(devices[0].name, "MI210");
  EXPECT_EQ(devices[0].utilization_gpu_pct, 45.0);
  EXPECT_EQ(devices[0].memory_used_mib, 8192);
  EXPECT_EQ(devices[1].utilization_gpu_pct, 45.0);
  EXPECT_EQ(devices[1].memory_used_mib, 2);
  EXPECT_EQ(devices[2].name, "AMD GPU");
  EXPECT_EQ(devices[2].memory_total_mib, 16384);
  EXPECT_FALSE(devices[2].known.utilization);
  EXPECT_EQ(devices[3].utilization_gpu_pct, 0.0);
  EXPECT_FALSE(devices[3].known.utilization);
  EXPECT_FALSE(devices[4].known.utilization);
  EXPECT_TRUE(ai::parse_rocm_smi_json("[1]").empty());
  EXPECT_TRUE(ai::parse_rocm_smi_json("WARNING: no devices").empty());

  const struct {
    const char* text;
    std::int64_t value;
  } numbers[] = {{" -12 ", -12}, {"+7", 7}, {"+", 0}, {"9223372036854775808", 0}, {"1.5", 0}, {"[N/A]", 0}};
  for (const auto& n : numbers) EXPECT_EQ(ai::parse_i64(n.text), n.value) << n.text;
}

// rocm-smi --json as rocm_smi.py prints it: ROCm 6.1.0 and before name memory "GPU memory use
// (%)" and power "Average Graphics Package Power (W)"; 6.1.2 and after name memory "GPU Memory
// Allocated (VRAM%)" and label power by what the card reports, "Average" or "Current Socket".
// The recorded fixture holds one card of each generation.
TEST(AiDevices, RocmNamesOfBothGenerations) {
  std::ifstream in(veydrin::testing::FakeTools::recorded_fixtures() / "rocm-smi.json");
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const auto devices = ai::parse_rocm_smi_json(text);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].device_id, "card0");
  EXPECT_EQ(devices[0].name, "AMD Instinct MI300X");
  EXPECT_EQ(devices[0].memory_used_mib, 8192);
  EXPECT_EQ(devices[0].power_draw_w, 412.0);
  EXPECT_EQ(devices[0].known, (ai::AiDeviceSnapshot::Known{true, true, true}));
  EXPECT_EQ(devices[1].name, "AMD Instinct MI210");
  EXPECT_EQ(devices[1].memory_used_mib, 13107);
  EXPECT_EQ(devices[1].power_draw_w, 250.0);
  EXPECT_EQ(devices[1].known, (ai::AiDeviceSnapshot::Known{true, true, true}));

  const auto average = ai::parse_rocm_smi_json(
      R"j({"card0": {"GPU use (%)": "3", "GPU Memory Allocated (VRAM%)": "90", "Average Graphics Package Power (W)": "300.0"},
          "card1": {"GPU use (%)": "3", "Average Graphics Package Power (W)": "N/A (Secondary die)"}})j");
  EXPECT_EQ(average[0].power_draw_w, 300.0);
  EXPECT_EQ(ai::analyze_ai_devices({average[0]}).size(), 3u);  // idle, stranded memory, power
  EXPECT_EQ(average[1].known, (ai::AiDeviceSnapshot::Known{true, false, false}));
}

TEST(AiFindings, RulesPricesAndRecommendations) {
  using D = ai::AiDeviceSnapshot;
  const auto costs = [](const D& d) {
    std::vector<double> out;
    for (const auto& f : ai::analyze_ai_devices({d})) out.push_back(f.estimated_monthly_cost);
    return out;
  };
  EXPECT_EQ(costs(D{"0", "g", 20, 0, 100, 0, 0}), std::vector<double>{});
  EXPECT_EQ(costs(D{"0", "NVIDIA H100 80GB HBM3", 5, 10240, 81920, 70, 0}), std::vector<double>{875});
  EXPECT_EQ(costs(D{"0", "AMD GPU", 10, 15000, 16384, 300, 0}), (std::vector<double>{210, 150, 108}));
  EXPECT_EQ(costs(D{"0", "g", 25, 75, 100, 220, 0}), std::vector<double>{});
  EXPECT_EQ(costs(D{"0", "g", 25, 100, 0, 0, 0}), std::vector<double>{});
  // Figures the tool did not give are unknown, not zero: no finding rests on them.
  D unknown{"1", "Tesla T4", 0, 15000, 15360, 0, 41};
  unknown.known = {false, true, false};
  EXPECT_EQ(costs(unknown), std::vector<double>{});
  D no_power{"1", "g", 10, 0, 100, 0, 41};
  no_power.known.power = false;
  EXPECT_EQ(costs(no_power), std::vector<double>{210});

  // A rule that a missing figure keeps from judging leaves its device unjudged: utilisation
  // for every rule, memory below 30% and power below 35% utilisation.
  const struct {
    double util;
    D::Known known;
    const char* request;  // "" when the device is judged whole
  } unread[] = {
      {5, {true, true, true}, ""},
      {5, {false, true, true}, "GPU '7' utilization"},
      {25, {true, false, true}, "GPU '7' memory"},
      {25, {true, false, false}, "GPU '7' memory, power"},
      {32, {true, false, false}, "GPU '7' power"},
      {50, {true, false, false}, ""},
  };
  for (const auto& c : unread) {
    D d{"7", "g", c.util, 0, 100, 0, 0};
    d.known = c.known;
    const auto result = ai::judge_ai_devices({d}, "nvidia-smi");
    EXPECT_EQ(result.found, ai::analyze_ai_devices({d})) << c.request;
    if (*c.request == '\0') {
      EXPECT_TRUE(result.unjudged.empty()) << c.util;
    } else {
      ASSERT_EQ(result.unjudged.size(), 1u) << c.request;
      EXPECT_EQ(result.unjudged[0].request, c.request);
      EXPECT_EQ(result.unjudged[0].reason, "nvidia-smi gave no reading");
    }
  }

  const auto idle = ai::analyze_ai_devices({D{"0", "g", 19.96, 0, 100, 0, 0}});
  ASSERT_EQ(idle.size(), 1u);
  EXPECT_EQ(idle[0],
            (veydrin::WastedResource{"ai/0/idle", "ai-runtime", "local", "AI Idle GPU",
                                     "GPU '0' (g) utilization is 20.0%, below 20% threshold.", 210, "RIGHTSIZE"}));
  const struct {
    const char* name;
    double price;
  } prices[] = {{"NVIDIA RTX A1000", 1800}, {"NVIDIA L40S", 320}, {"AMD GPU", 600}, {"TESLA T4", 320}, {"A10G", 900}};
  for (const auto& p : prices) EXPECT_EQ(ai::ai_device_monthly_price(p.name), p.price) << p.name;

  const std::vector<veydrin::WastedResource> findings{
      {"a", "ai-runtime", "local", "AI Idle GPU", "", 210, "RIGHTSIZE"},
      {"b", "ai-runtime", "local", "AI Power Inefficiency", "", 108, "RIGHTSIZE"}};
  const auto recommendations = ai::build_ai_recommendations({D{}}, findings);
  ASSERT_EQ(recommendations.size(), 3u);
  EXPECT_NEAR(recommendations[0].expected_monthly_savings, 143.1, 1e-9);
  EXPECT_NEAR(recommendations[1].expected_monthly_savings, 111.3, 1e-9);
  EXPECT_NEAR(recommendations[2].expected_monthly_savings, 63.6, 1e-9);
  EXPECT_EQ(ai::build_ai_recommendations({D{}}, {}).front().id, "ai/rightsize-inference");
  EXPECT_EQ(ai::build_ai_recommendations({}, findings),
            (std::vector<ai::AiRecommendation>{
                {"ai/no-devices", "No AI device detected",
                 "No GPU telemetry was detected from local probe. Validate nvidia-smi availability.", 0, 0.95}}));
}

TEST(GpuProbe, FallsBackToRocmAndCombinesErrors) {
  std::vector<std::string> started;
  const auto tools = [&](std::function<ToolRun(const std::string&)> answer) {
    return ai::GpuTools{
        [&started, answer](const std::string& program, const std::vector<std::string>&, std::chrono::milliseconds) {
          started.push_back(program);
          return answer(program);
        }};
  };
  const auto exited = [](int code, std::string out, std::string err = {}) {
    ToolRun run;
    run.status = ToolRun::Status::exited;
    run.exit_code = code;
    run.out = std::move(out);
    run.err = std::move(err);
    return run;
  };

  auto result = ai::probe_ai_devices(tools([&](const std::string& p) {
    return p == "nvidia-smi" ? exited(0, "0, A, 1, 2, 3, 4, 5\n1, B, 1, 2, 3, 4, 5\n\n") : exited(1, "");
  }));
  EXPECT_EQ(result.probe, "nvidia-smi");
  EXPECT_EQ(result.devices.size(), 2u);
  EXPECT_EQ(started, std::vector<std::string>{"nvidia-smi"});

  started.clear();
  result = ai::probe_ai_devices(tools(
      [&](const std::string& p) { return p == "nvidia-smi" ? exited(0, "  \n") : exited(0, R"({"card0": {}})"); }));
  EXPECT_EQ(result.probe, "rocm-smi");
  EXPECT_EQ(started, (std::vector<std::string>{"nvidia-smi", "rocm-smi"}));

  try {
    ai::probe_ai_devices(tools([&](const std::string& p) {
      if (p == "nvidia-smi") return exited(9, "ignored", std::string(2000, 'x'));
      ToolRun run;
      run.status = ToolRun::Status::timed_out;
      return run;
    }));
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "GPU probe failed for both nvidia-smi and rocm-smi. nvidia-smi: nvidia-smi probe "
              "failed: " +
                  std::string(500, 'x') + "...; rocm-smi: rocm-smi probe timed out after 20 seconds");
  }
}
