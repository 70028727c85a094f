// The page's font stacks cut to the installed families and named by the family they resolve to:
// the stack editing, the style sheet's property, the override built from an asset set, and,
// against a font configuration of the test's own (one font folder and its alias rules), the
// installed check, the resolution and the web view's configuration built on that one.
#include "platform/font_families.h"

#include <brotli/encode.h>
#include <errno.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/web_view_fonts.h"
#include "tests/support/temp_dir.h"

namespace vp = veydrin::platform;
namespace fs = std::filesystem;

namespace {

vp::FamilyInstalled only(std::set<std::string, std::less<>> families) {
  return [families = std::move(families)](std::string_view family) { return families.count(family) > 0; };
}

TEST(FontFamilies, StackKeepsInstalledFamiliesAndGenericOnes) {
  const std::string design = R"(Inter, "Avenir Next", "Segoe UI", "Helvetica Neue", Arial, sans-serif)";
  struct Case {
    const char* what;
    std::string stack;
    std::set<std::string, std::less<>> installed;
    std::string expected;
  } cases[] = {
      {"nothing installed", design, {}, "sans-serif"},
      {"an alias kept in place", design, {"Arial"}, "Arial,sans-serif"},
      {"order as written", design, {"Arial", "Inter"}, "Inter,Arial,sans-serif"},
      {"quotes kept", design, {"Segoe UI"}, R"("Segoe UI",sans-serif)"},
      {"all installed",
       design,
       {"Inter", "Avenir Next", "Segoe UI", "Helvetica Neue", "Arial"},
       R"(Inter,"Avenir Next","Segoe UI","Helvetica Neue",Arial,sans-serif)"},
      {"unquoted name of two words", "Avenir   Next, serif", {"Avenir Next"}, "Avenir   Next,serif"},
      {"generic families never dropped", "system-ui, Foo, monospace", {}, "system-ui,monospace"},
      {"nothing left: as given", "Inter, Arial", {}, "Inter, Arial"},
      {"a function: as given", "var(--x), Inter, sans-serif", {}, "var(--x), Inter, sans-serif"},
      {"an unclosed quote: as given", R"("Inter, sans-serif)", {}, R"("Inter, sans-serif)"},
      {"a comma inside quotes", R"("A, B", sans-serif)", {"A, B"}, R"("A, B",sans-serif)"},
  };
  for (const Case& c : cases) EXPECT_EQ(vp::installed_font_stack(c.stack, only(c.installed)), c.expected) << c.what;
}

TEST(FontFamilies, CustomPropertyIsReadAsDeclared) {
  const std::string css =
      R"(@layer theme{:root,:host{--x-font-sans:wrong;--font-sans:Inter, "A;B", sans-serif;--font-mono:monospace}})"
      R"(.a{font-family:var(--font-sans)})";
  EXPECT_EQ(vp::css_custom_property(css, "--font-sans"), R"(Inter, "A;B", sans-serif)");
  EXPECT_EQ(vp::css_custom_property(css, "--font-mono"), "monospace");
  EXPECT_EQ(vp::css_custom_property(css, "--font-serif"), "");
  EXPECT_EQ(vp::css_custom_property(":root{ --font-sans: Arial ;}", "--font-sans"), "Arial");
}

std::string brotli(const std::string& text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

vp::FamilyResolved resolving_to(std::string family) {
  return [family = std::move(family)](std::string_view) { return family; };
}

TEST(FontFamilies, StackNamesTheFamilyItsFirstEntryResolvesTo) {
  struct Case {
    const char* what;
    std::string stack, resolved, expected, named;
  } cases[] = {
      {"a generic named", "sans-serif", "DejaVu Sans", R"("DejaVu Sans",sans-serif)", "DejaVu Sans"},
      {"serif too", "serif", "DejaVu Serif", R"("DejaVu Serif",serif)", "DejaVu Serif"},
      {"the family itself first: kept", "Inter,sans-serif", "Inter", "Inter,sans-serif", "Inter"},
      {"case aside", "inter,sans-serif", "Inter", "inter,sans-serif", "Inter"},
      {"an alias: its font's family ahead", "Arial,sans-serif", "Liberation Sans",
       R"("Liberation Sans",Arial,sans-serif)", "Liberation Sans"},
      {"monospace alone is sized apart: kept", "monospace", "DejaVu Sans Mono", "monospace", ""},
      {"monospace with more", "monospace,serif", "DejaVu Sans Mono", R"("DejaVu Sans Mono",monospace,serif)",
       "DejaVu Sans Mono"},
      {"system-ui comes from the desktop: kept", "system-ui,sans-serif", "Cantarell", "system-ui,sans-serif", ""},
      {"nothing matched", "sans-serif", "", "sans-serif", ""},
      {"a name CSS would need escaped", "sans-serif", "Odd \"Sans\"", "sans-serif", ""},
      {"a name that is not UTF-8", "sans-serif", "Odd \xff Sans", "sans-serif", ""},
      {"a stack not parsed: as given", "var(--x)", "DejaVu Sans", "var(--x)", ""},
  };
  for (const Case& c : cases) {
    std::string named;
    EXPECT_EQ(vp::named_font_stack(c.stack, resolving_to(c.resolved), &named), c.expected) << c.what;
    EXPECT_EQ(named, c.named) << c.what;
  }
}

TEST(FontFamilies, PageStacksChangeOnlyWhereAFamilyIsCutOrNamed) {
  const std::string sheet = brotli(R"(@layer theme{:root{--font-sans:Inter,Arial,sans-serif;--font-mono:monospace}})");
  const std::string page = brotli(R"(<style>:root{--font-sans:Other,serif}</style>)");
  const std::vector<vp::AssetEntry> entries = {
      {"/assets/index-1.css", reinterpret_cast<const unsigned char*>(sheet.data()), sheet.size()},
      {"/index.html", reinterpret_cast<const unsigned char*>(page.data()), page.size()},
  };
  const vp::AssetSet assets(entries, {});
  const std::vector<std::string> properties = {"--font-sans", "--font-mono"};
  int asked = 0;
  const auto counted = [&](std::string_view family) {
    ++asked;
    return family == "Arial";
  };
  const vp::PageFontStacks cut = vp::page_font_stacks(assets, properties, counted, resolving_to("Arial"));
  EXPECT_EQ(cut.style, ":root{--font-sans:Arial,sans-serif;}");
  EXPECT_EQ(cut.named_families, std::vector<std::string>{"Arial"});
  EXPECT_EQ(asked, 2) << "each family asked once, pages not read";

  const vp::PageFontStacks named =
      vp::page_font_stacks(assets, properties, only({"Inter", "Arial"}), resolving_to("Inter"));
  EXPECT_EQ(named.style, "") << "nothing cut, the first family already the one drawn";
  EXPECT_EQ(named.named_families, std::vector<std::string>{"Inter"});

  const vp::PageFontStacks generic = vp::page_font_stacks(assets, properties, only({}), resolving_to("DejaVu Sans"));
  EXPECT_EQ(generic.style, R"(:root{--font-sans:"DejaVu Sans",sans-serif;})");
}

TEST(WebViewFonts, ConfigurationTextsEscapeWhatTheyName) {
  const std::string configuration = vp::web_view_font_configuration("/etc/a&b.conf", "/x/families.conf");
  EXPECT_NE(configuration.find(R"(<include ignore_missing="no">/etc/a&amp;b.conf</include>)"), std::string::npos);
  EXPECT_NE(configuration.find(R"(<include ignore_missing="yes">/x/families.conf</include>)"), std::string::npos);
  const std::vector<std::string> families = {"A & <B>"};
  const std::string rules = vp::web_view_font_rules(families);
  EXPECT_NE(rules.find(R"(<test name="family" qual="first"><string>A &amp; &lt;B&gt;</string></test>)"),
            std::string::npos);
  EXPECT_EQ(vp::web_view_font_rules({}).find("<match"), std::string::npos);
  const std::vector<std::string> unreadable = {"Odd\x01Sans", "Odd \xff Sans"};
  EXPECT_EQ(vp::web_view_font_rules(unreadable).find("<match"), std::string::npos)
      << "a name fontconfig would refuse the whole file for";
}

TEST(WebViewFonts, NothingIsSetForAConfigurationFontconfigCouldNotRead) {
  const char* previous = std::getenv("FONTCONFIG_FILE");
  const std::string kept = previous ? previous : "";
  ::setenv("FONTCONFIG_FILE", "/etc/fonts/odd\x01.conf", 1);
  veydrin::testing::TempDir dir;
  EXPECT_FALSE(vp::prepare_web_view_font_configuration(dir.path() / "fonts"));
  EXPECT_STREQ(std::getenv("FONTCONFIG_FILE"), "/etc/fonts/odd\x01.conf");
  if (previous)
    ::setenv("FONTCONFIG_FILE", kept.c_str(), 1);
  else
    ::unsetenv("FONTCONFIG_FILE");
}

// A font configuration of one folder holding one font the machine has (the fonts of that family
// are the only ones listed) and alias rules naming it.
class FontConfiguration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FcInit());
    FcPattern* any = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_SCALABLE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, any, objects);
    for (int i = 0; fonts && i < fonts->nfont && family_.empty(); ++i) {
      FcChar8* file = nullptr;
      FcChar8* family = nullptr;
      FcBool scalable = FcFalse;
      if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
          FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
          FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable) {
        family_ = reinterpret_cast<const char*>(family);
        font_file_ = reinterpret_cast<const char*>(file);
      }
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(any);
    if (family_.empty()) GTEST_SKIP() << "this machine has no scalable font";

    fs::create_directories(dir_.path() / "fonts");
    fs::copy_file(font_file_, dir_.path() / "fonts" / fs::path(font_file_).filename());
    const fs::path config = dir_.path() / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                          << "<fontconfig>\n  <dir>" << (dir_.path() / "fonts").string() << "</dir>\n"
                          << "  <cachedir>" << (dir_.path() / "cache").string()
                          << "</cachedir>\n"
                          // A metric-compatible stand-in: bound as the same family.
                          << "  <alias binding=\"same\"><family>Standin Sans</family><accept><family>" << family_
                          << "</family></accept></alias>\n"
                          // A default after the family: a weak binding, the font is then a fallback's.
                          << "  <alias><family>Defaulted Sans</family><default><family>" << family_
                          << "</family></default></alias>\n"
                          // A preference ahead of the family: the configuration names it first.
                          << "  <alias><family>Preferred Sans</family><prefer><family>" << family_
                          << "</family></prefer></alias>\n"
                          // Every family falls back to the one font, weakly.
                          << "  <match><edit name=\"family\" mode=\"append_last\"><string>sans-serif</string></edit>"
                          << "</match>\n  <alias><family>sans-serif</family><prefer><family>" << family_
                          << "</family></prefer></alias>\n</fontconfig>\n";
    const char* previous = std::getenv("FONTCONFIG_FILE");
    if (previous) previous_ = previous;
    had_previous_ = previous != nullptr;
    ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
    ASSERT_TRUE(FcInitReinitialize());
  }

  void TearDown() override {
    if (had_previous_)
      ::setenv("FONTCONFIG_FILE", previous_.c_str(), 1);
    else
      ::unsetenv("FONTCONFIG_FILE");
    // Frees the test's configuration and fontconfig's own state with it (a reload leaves some of
    // the replaced one behind); the next use loads the machine's configuration again.
    FcFini();
  }

  veydrin::testing::TempDir dir_;
  std::string family_, font_file_, previous_;
  bool had_previous_ = false;
};

// How `config` takes a request for `family` (in a given style, as the web view's font look-ups
// ask, or in none, as its fallback lists do): the families after substitution, the file matched
// and the first files of the sorted list.
struct Taken {
  int families = 0;
  std::string file;
  std::vector<std::string> sorted;
};
Taken taken(FcConfig* config, const std::string& family, bool styled) {
  Taken out;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (styled) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcChar8* value = nullptr;
  while (FcPatternGetString(pattern, FC_FAMILY, out.families, &value) == FcResultMatch) ++out.families;
  FcResult result;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) out.file = reinterpret_cast<const char*>(value);
    FcPatternDestroy(match);
  }
  if (FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result)) {
    for (int i = 0; i < sorted->nfont && i < 5; ++i)
      if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &value) == FcResultMatch)
        out.sorted.emplace_back(reinterpret_cast<const char*>(value));
    FcFontSetDestroy(sorted);
  }
  FcPatternDestroy(pattern);
  return out;
}

FcConfig* loaded(const fs::path& file) {
  FcConfig* config = FcConfigCreate();
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return nullptr;
  }
  return config;
}

TEST_F(FontConfiguration, WebViewConfigurationEndsOnlyTheNamedFamilysSubstitutes) {
  EXPECT_EQ(vp::font_family_resolved("sans-serif"), family_);
  EXPECT_EQ(vp::font_family_resolved("Surely Missing Family"), family_) << "what the configuration falls back to";

  // Built on the test's configuration as on the machine's (the fixture restores the environment).
  const fs::path folder = dir_.path() / "web view";
  ASSERT_TRUE(vp::prepare_web_view_font_configuration(folder));
  const char* pointed = std::getenv("FONTCONFIG_FILE");
  ASSERT_NE(pointed, nullptr);
  const fs::path configuration = pointed;
  EXPECT_EQ(configuration.parent_path(), folder);
  const std::vector<std::string> families = {family_};
  ASSERT_TRUE(vp::write_web_view_font_rules(folder, families));
  std::ifstream written(folder / "families.conf");
  const std::string rules((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rules, vp::web_view_font_rules(families));

  FcConfig* machine = loaded(dir_.path() / "fonts.conf");
  ASSERT_NE(machine, nullptr);
  FcConfig* other_program = loaded(configuration);
  ASSERT_NE(other_program, nullptr);
  // The rules as the web engine's process reads them, named for this test's process.
  std::ofstream(folder / "families.conf") << vp::web_view_font_rules(families, program_invocation_short_name);
  FcConfig* page_process = loaded(configuration);
  ASSERT_NE(page_process, nullptr);

  for (const std::string& asked : {family_, std::string("sans-serif"), std::string("Preferred Sans")}) {
    const Taken before = taken(machine, asked, true);
    const Taken after = taken(page_process, asked, true);
    EXPECT_GT(before.families, 1) << asked;
    EXPECT_EQ(after.families, 1) << asked << ": its list begins with the family, which is all that is left";
    EXPECT_EQ(after.file, before.file) << asked;
  }
  for (const std::string& asked : {family_, std::string("sans-serif"), std::string("Defaulted Sans")}) {
    const Taken before = taken(machine, asked, false);
    const Taken fallback = taken(page_process, asked, false);
    EXPECT_EQ(fallback.families, before.families) << asked << ": a request with no style stays whole";
    EXPECT_EQ(fallback.sorted, before.sorted) << asked;
    const Taken elsewhere = taken(other_program, asked, true);
    EXPECT_EQ(elsewhere.families, taken(machine, asked, true).families) << asked << ": another program's stays whole";
  }
  EXPECT_EQ(taken(page_process, "Defaulted Sans", true).families, taken(machine, "Defaulted Sans", true).families)
      << "a list that does not begin with the family";
  FcConfigDestroy(page_process);
  FcConfigDestroy(other_program);
  FcConfigDestroy(machine);

  // A start from that environment includes fontconfig's own configuration, not itself.
  ASSERT_TRUE(vp::prepare_web_view_font_configuration(folder));
  std::ifstream again(configuration);
  const std::string text((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(R"(<include ignore_missing="no">fonts.conf</include>)"), std::string::npos) << text;
}

TEST_F(FontConfiguration, FamilyIsInstalledWhenItsOwnOrAStrongStandInsFontIsMatched) {
  struct Case {
    std::string family;
    bool installed;
  } cases[] = {
      {family_, true},           {"Standin Sans", true},           {"Preferred Sans", true},
      {"Defaulted Sans", false}, {"Surely Missing Family", false},
  };
  for (const Case& c : cases) EXPECT_EQ(vp::font_family_installed(c.family), c.installed) << c.family;
  EXPECT_EQ(vp::installed_font_stack("\"Surely Missing Family\", \"Standin Sans\", \"Defaulted Sans\", sans-serif",
                                     vp::font_family_installed),
            "\"Standin Sans\",sans-serif");
}

}  // namespace
