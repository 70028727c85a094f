#pragma once
// Shortest round-trip text of a double, in the layout every JSON text of the program uses:
// 12.0, 0.1, 1e20, 1.5e-7. Non-finite values have no JSON form; callers write null for them.
#include <string>

namespace veydrin::json {

std::string format_number(double value);
void append_number(std::string& out, double value);

}  // namespace veydrin::json
