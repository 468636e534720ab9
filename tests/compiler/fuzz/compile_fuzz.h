#pragma once

// The compile fuzz target, shared by libFuzzer and the replay driver.

#include <cstddef>
#include <cstdint>

// Compiles `data` as a main source file in a private directory and removes
// it again. True when it compiled; aborts when the compile broke one of the
// promises every compile makes.
bool CompileFuzzInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
