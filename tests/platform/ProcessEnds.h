#pragma once
// Whether the process `pid` has ended, or ends within `bound`: for the
// Process tests that look at a process they did not start themselves. Each
// system's form is in its posix/ or win32/ ProcessTest.cpp.
#include <chrono>

bool EndsWithin(int pid, std::chrono::milliseconds bound);
