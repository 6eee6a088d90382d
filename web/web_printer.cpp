// The printer of the web edition, in place of the device printer of the
// terminal reader: what the reader prints is handed to the page, which
// gathers it and opens the browser's print dialog with the text once the
// reader waits for input again. The printer is always ready. Printing and
// saving call it through printer.h, as they do on a terminal.
#include <emscripten.h>

#include <string>

#include "system/io_error.h"
#include "system/printer.h"

EM_JS(void, quire_js_print, (const uint8_t* bytes, size_t count),
      { Module.quireHost.print(HEAPU8.slice(bytes, bytes + count)); });

namespace quire {

namespace {

constexpr uint8_t kReadyStatus = 144;  // not busy, selected
constexpr char kBrowserPrinter[] = "the browser's print dialog";
constexpr int kOpenMark = 1;  // the device is a page of the browser, not a file

}  // namespace

std::string PrinterTarget(const Settings& /*settings*/) { return kBrowserPrinter; }

void OpenPrinterDevice(PrinterState& printer, const std::string& target, const FileIdentity& /*book*/) {
  printer.target = target;
  printer.fd = kOpenMark;
  printer.isPipe = false;
  printer.device = true;  // the page reads the book's own bytes and CR LF
  printer.spoolerPid = -1;
}

// The page is there from the start: nothing to start.
void StartPrinter(PrinterState&) {}

uint8_t PrinterStatusByte(const PrinterState& printer) { return printer.fd < 0 ? 0 : kReadyStatus; }

void WritePrinter(PrinterState& printer, const void* data, size_t count) {
  if (printer.fd < 0) throw IoError(103, "printer not open");
  quire_js_print(static_cast<const uint8_t*>(data), count);
}

void ClosePrinterDevice(PrinterState& printer) {
  printer.fd = -1;
  printer.spoolerPid = -1;
  printer.isPipe = false;
}

}  // namespace quire
