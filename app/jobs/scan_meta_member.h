#pragma once
// Reading one member of a stored scan summary without building the whole summary: it can hold an
// attribution for every finding of a large scan.
#include <string>
#include <string_view>

#include "core/json/text_source.h"

namespace veydrin::jobs {

// Walks the top-level object of a scan_meta text and hands the value of `member` to `read`
// (the last occurrence counts). Throws json::Error for text that is not one JSON value.
template <class Read>
void visit_scan_meta_member(std::string_view text, std::string_view member, Read&& read) {
  json::TextSource s(text);
  if (s.peek() != json::Token::Object) {
    s.skip_value();
    s.finish();
    return;
  }
  std::string key;
  s.begin_object();
  while (s.next_key(key)) {
    if (key == member) {
      read(s);
    } else {
      s.skip_value();
    }
  }
  s.end_object();
  s.finish();
}

}  // namespace veydrin::jobs
