#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace kurvo {

// The program that tries a driver library in a process of its own; it is
// installed beside kurvo.
constexpr const char* kDriverCheckProgram = "kurvo-driver-check";
// It is given the library's path, writes one line to its standard output,
// this word when the library can serve and otherwise the loader's reason,
// and ends with status 0 or 1.
constexpr const char* kDriverUsable = "usable";
// How long the trial may take before its process is killed.
constexpr std::chrono::milliseconds kDriverTrialBound{5000};

// Runs the check program on the library in a short-lived child process: it
// loads the library and checks its interface version and every operation.
// A library that crashes or hangs while loading takes only that child with
// it. Returns empty when the child reports success, else what happened, in
// Japanese. The child is killed, with anything it started, once the bound
// has passed.
std::string try_driver_library(const std::filesystem::path& check_program,
                               const std::filesystem::path& library,
                               std::chrono::milliseconds bound = kDriverTrialBound);

}  // namespace kurvo
