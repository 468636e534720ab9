#include <cstdio>

#include "support/version.h"

int main() {
  std::printf("QPL Engine: %s\n", qide::kEngineVersion);
  return 0;
}
