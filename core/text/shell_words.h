#pragma once
// Splitting a command line into words the way POSIX shells quote, without running a shell:
// blanks separate words, single quotes keep everything, double quotes keep everything but
// backslash-escaped quotes and backslashes, a backslash outside quotes keeps the next character.
// No variables, globbing or comments. This is how the AWS tools split `credential_process` and
// how they split "profile name" section headers.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veydrin::text {

class ShellWordsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ShellWordsError: "No closing quotation", "No escaped character".
std::vector<std::string> split_shell_words(std::string_view line);

}  // namespace veydrin::text
