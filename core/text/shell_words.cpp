#include "core/text/shell_words.h"

namespace veydrin::text {

std::vector<std::string> split_shell_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;  // a quoted empty text is a word too
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else if (c == '\\') {
      if (++i == line.size()) throw ShellWordsError("No escaped character");
      word += line[i];
      in_word = true;
    } else if (c == '\'' || c == '"') {
      in_word = true;
      for (++i;; ++i) {
        if (i == line.size()) throw ShellWordsError("No closing quotation");
        if (line[i] == c) break;
        if (c == '"' && line[i] == '\\') {
          if (++i == line.size()) throw ShellWordsError("No escaped character");
          // Inside double quotes a backslash escapes only a quote or a backslash.
          if (line[i] != '"' && line[i] != '\\') word += '\\';
        }
        word += line[i];
      }
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace veydrin::text
