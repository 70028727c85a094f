// The main of test programs whose figures must not depend on the locale: like the program, they
// take the locale from the environment, so a run under LC_ALL=de_DE.UTF-8 (where the C library
// reads and writes "1,5") checks every number they read and write.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

// A run under a named locale must really be under it, or it proves nothing.
TEST(ProcessLocale, IsTheOneTheEnvironmentNames) {
  const char* wanted = std::getenv("LC_ALL");
  if (!wanted || !*wanted) GTEST_SKIP() << "skipped: LC_ALL is not set";
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), wanted);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!std::setlocale(LC_ALL, "")) {
    // Only a locale asked for by name makes the run pointless without it (77: skipped).
    if (const char* wanted = std::getenv("LC_ALL"); wanted && *wanted) {
      std::printf("skipped: the locale %s is not installed (scripts/setup generates it)\n", wanted);
      return 77;
    }
  }
  return RUN_ALL_TESTS();
}
