#pragma once

// The language-server fuzz target, shared by libFuzzer and the replay driver.

#include <cstddef>
#include <cstdint>

// Runs `data` as one client session against the protocol logic. True when
// every request was answered with a result; aborts when an answer broke a
// promise of the protocol.
bool QplsFuzzInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
