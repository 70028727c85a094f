// The page's font stacks cut to the installed families: the stack editing, the style sheet's
// property, the override built from an asset set, and the installed check against a font
// configuration of the test's own (one font folder and its alias rules).
#include "platform/font_families.h"

#include <brotli/encode.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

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

TEST(FontFamilies, StyleOverridesOnlyStacksThatLoseAFamily) {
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
  EXPECT_EQ(vp::installed_font_style(assets, properties, counted), ":root{--font-sans:Arial,sans-serif;}");
  EXPECT_EQ(asked, 2) << "each family asked once, pages not read";
  EXPECT_EQ(vp::installed_font_style(assets, properties, only({"Inter", "Arial"})), "");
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
