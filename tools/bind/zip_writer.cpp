// The EPUB container's ZIP writer; see zip_writer.h. The records are the
// ZIP format's local headers, central directory and end record, with
// little-endian fields; zlib does the deflating and the CRC-32.
#include "tools/bind/zip_writer.h"

#include <zlib.h>

#include <limits>

#include "tools/bind/bind_error.h"

namespace quire::bind {
namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// Version 2.0 of the format, the first with deflate; made on MS-DOS, whose
// attributes (none) the entries carry.
constexpr uint16_t kVersion = 20;
// 1980-01-01 00:00 as a DOS date and time.
constexpr uint16_t kDosTime = 0;
constexpr uint16_t kDosDate = (1 << 5) | 1;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Raw deflate (no zlib wrapper), as ZIP stores it.
std::string Deflated(const std::string& bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw BindError("quire-bind: zlib cannot start deflating");
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw BindError("quire-bind: zlib could not deflate an EPUB entry");
  return out;
}

uint32_t Size32(size_t size) {
  if (size > std::numeric_limits<uint32_t>::max()) throw BindError("quire-bind: an EPUB entry is over 4 GiB");
  return static_cast<uint32_t>(size);
}

}  // namespace

void ZipWriter::AddStored(const std::string& name, const std::string& bytes) {
  Add(name, bytes, kStored, bytes);
}

void ZipWriter::AddDeflated(const std::string& name, const std::string& bytes) {
  Add(name, bytes, kDeflated, Deflated(bytes));
}

void ZipWriter::Add(const std::string& name, const std::string& bytes, uint16_t method,
                    const std::string& stored) {
  Entry entry;
  entry.name = name;
  entry.method = method;
  entry.crc = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                                          static_cast<uInt>(bytes.size())));
  entry.size = Size32(bytes.size());
  entry.compressedSize = Size32(stored.size());
  entry.offset = Size32(body_.size());
  Put32(body_, kLocalHeader);
  Put16(body_, kVersion);
  Put16(body_, 0);  // no flags
  Put16(body_, method);
  Put16(body_, kDosTime);
  Put16(body_, kDosDate);
  Put32(body_, entry.crc);
  Put32(body_, entry.compressedSize);
  Put32(body_, entry.size);
  Put16(body_, static_cast<uint16_t>(name.size()));
  Put16(body_, 0);  // no extra field
  PutText(body_, name);
  PutText(body_, stored);
  entries_.push_back(entry);
}

std::vector<uint8_t> ZipWriter::Finish() const {
  std::vector<uint8_t> out = body_;
  const uint32_t directoryAt = Size32(out.size());
  for (const Entry& e : entries_) {
    Put32(out, kCentralHeader);
    Put16(out, kVersion);  // made by
    Put16(out, kVersion);  // needed
    Put16(out, 0);
    Put16(out, e.method);
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, e.crc);
    Put32(out, e.compressedSize);
    Put32(out, e.size);
    Put16(out, static_cast<uint16_t>(e.name.size()));
    Put16(out, 0);  // extra field
    Put16(out, 0);  // comment
    Put16(out, 0);  // disk
    Put16(out, 0);  // internal attributes
    Put32(out, 0);  // external attributes
    Put32(out, e.offset);
    PutText(out, e.name);
  }
  const uint32_t directorySize = Size32(out.size()) - directoryAt;
  Put32(out, kEndOfDirectory);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint16_t>(entries_.size()));
  Put16(out, static_cast<uint16_t>(entries_.size()));
  Put32(out, directorySize);
  Put32(out, directoryAt);
  Put16(out, 0);  // no comment
  return out;
}

}  // namespace quire::bind
