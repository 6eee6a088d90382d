// Run-time errors of the reader. A failed file operation throws IoError with
// the run-time code of the failure (2 file not found, 100 a short read, ...);
// the entry catches it and ends the run through the exit report. Other fatal
// run-time conditions (a heap overflow, 203) throw RunError with their code.
#pragma once

#include <stdexcept>
#include <string>

namespace quire {

class RunError : public std::runtime_error {
 public:
  RunError(int errorCode, const std::string& what) : std::runtime_error(what), code(errorCode) {}
  int code;
};

class IoError : public RunError {
 public:
  IoError(int errorCode, const std::string& what) : RunError(errorCode, what) {}
};

// The run-time code that stands for an errno value (ENOENT 2, EACCES 5, ...).
int RunTimeCodeForErrno(int err);

// Throws IoError for the current errno, naming the operation and the path.
[[noreturn]] void ThrowErrno(const std::string& operation, const std::string& path);

}  // namespace quire
