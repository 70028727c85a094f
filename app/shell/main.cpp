// Start-up of the program. The window, the store and the local API join here as they land.
#include <cstdio>

int main() {
  std::puts("Veydrin 3.1.1");
  return 0;
}
