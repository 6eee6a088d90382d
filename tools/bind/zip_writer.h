// A ZIP archive written in memory, the container of an EPUB: entries in the
// order they are added, each stored as it is or deflated by zlib, every one
// dated 1980-01-01 00:00 (the earliest time the format holds) and with no
// extra fields, so that the same entries always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quire::bind {

class ZipWriter {
 public:
  // An entry kept as it is (an EPUB's mimetype must be).
  void AddStored(const std::string& name, const std::string& bytes);
  // An entry deflated at zlib's best compression.
  void AddDeflated(const std::string& name, const std::string& bytes);
  // The archive: the entries, the central directory and its end record.
  std::vector<uint8_t> Finish() const;

 private:
  struct Entry {
    std::string name;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t size = 0;
    uint32_t compressedSize = 0;
    uint32_t offset = 0;
  };
  void Add(const std::string& name, const std::string& bytes, uint16_t method, const std::string& stored);

  std::vector<uint8_t> body_;
  std::vector<Entry> entries_;
};

}  // namespace quire::bind
