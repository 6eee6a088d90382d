// A build step of the web edition: writes the PC key names of
// screen/pc_keys.h as JSON for the page, so that the host script hands the
// reader the same strokes as the terminal's key decoder does, from the same
// table. The output is one object: "keys", each named key as
// [character, scan code], and "altRows", each row of keys that give a scan
// code with Alt as [keys, first scan code], and "pictureScan", the scan code
// that goes with a typed character of the code page's control codes.
// Usage: node key_table.js OUT.json
#include <cstdio>
#include <string>

#include "screen/pc_keys.h"

namespace {

std::string KeyTableJson() {
  using namespace quire::pc_key;
  std::string json = "{\"keys\":{";
  bool first = true;
  for (const NamedKey& k : kNamedKeys) {
    if (!first) json += ',';
    first = false;
    json += '"' + std::string(k.name) + "\":[" + std::to_string(k.stroke.ch) + ',' +
            std::to_string(k.stroke.scan) + ']';
  }
  json += "},\"altRows\":[";
  first = true;
  for (const AltRow& row : kAltRows) {
    if (!first) json += ',';
    first = false;
    json += "[\"" + std::string(row.keys) + "\"," + std::to_string(row.first) + ']';
  }
  json += "],\"pictureScan\":" + std::to_string(quire::kPictureScan);
  return json + "}\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: key_table OUT.json\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const std::string json = KeyTableJson();
  const bool written = std::fwrite(json.data(), 1, json.size(), out) == json.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
