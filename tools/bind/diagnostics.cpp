// The errors and warnings of one quire-bind run; see diagnostics.h.
#include "tools/bind/diagnostics.h"

#include <algorithm>
#include <tuple>

#include "platform/quoted_name.h"

namespace quire::bind {

void Diagnostics::NoteFile(const std::string& file) {
  if (std::find(files_.begin(), files_.end(), file) == files_.end()) files_.push_back(file);
}

void Diagnostics::Error(const std::string& file, SourcePoint at, const std::string& message) {
  all_.push_back({file, at, false, message});
  ++errors_;
}

void Diagnostics::Warning(const std::string& file, SourcePoint at, const std::string& message) {
  all_.push_back({file, at, true, message});
  ++warnings_;
}

size_t Diagnostics::FileRank(const std::string& file) const {
  if (file.empty()) return files_.size() + 1;
  const auto it = std::find(files_.begin(), files_.end(), file);
  return static_cast<size_t>(it - files_.begin());  // files_.size() when never told
}

std::vector<Diagnostic> Diagnostics::Sorted() const {
  std::vector<Diagnostic> sorted = all_;
  std::stable_sort(sorted.begin(), sorted.end(), [this](const Diagnostic& a, const Diagnostic& b) {
    const size_t ra = FileRank(a.file), rb = FileRank(b.file);
    return std::tie(ra, a.file, a.at.line, a.at.column) < std::tie(rb, b.file, b.at.line, b.at.column);
  });
  return sorted;
}

void Diagnostics::Print(std::ostream& err) const {
  if (all_.empty()) return;
  // Errors and warnings are capped apart, so that warnings never hide an
  // error.
  size_t errorsShown = 0, warningsShown = 0;
  for (const Diagnostic& d : Sorted()) {
    size_t& shown = d.warning ? warningsShown : errorsShown;
    if (shown == kShownDiagnostics) continue;
    ++shown;
    err << Format(d) << "\n";
  }
  const size_t hiddenErrors = errors_ - errorsShown, hiddenWarnings = warnings_ - warningsShown;
  if (hiddenErrors + hiddenWarnings > 0) {
    err << "("
        << (hiddenErrors > 0 ? Thousands(hiddenErrors) + (hiddenErrors == 1 ? " more error" : " more errors")
                             : "")
        << (hiddenErrors > 0 && hiddenWarnings > 0 ? " and " : "")
        << (hiddenWarnings > 0
                ? Thousands(hiddenWarnings) + (hiddenWarnings == 1 ? " more warning" : " more warnings")
                : "")
        << " not shown)\n";
  }
  err << CountLine(errors_, warnings_) << "\n";
}

std::string Format(const Diagnostic& d) {
  const std::string label = d.warning ? "warning: " : "";
  if (d.file.empty()) return label + d.message;  // a message that names its own file
  std::string text = PlainOrQuotedName(d.file);
  if (d.at.line > 0) {
    text += ":" + std::to_string(d.at.line);
    if (d.at.column > 0) text += ":" + std::to_string(d.at.column);
  }
  return text + ": " + label + d.message;
}

std::string CountLine(size_t errors, size_t warnings) {
  auto count = [](size_t n, const char* thing) { return Thousands(n) + " " + thing + (n == 1 ? "" : "s"); };
  if (errors > 0 && warnings > 0) return count(errors, "error") + ", " + count(warnings, "warning");
  if (errors > 0) return count(errors, "error");
  return count(warnings, "warning");
}

std::string Thousands(unsigned long long n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace quire::bind
