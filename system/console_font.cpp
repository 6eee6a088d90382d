// The console's font and Unicode map; see console_font.h. On Linux the
// virtual console takes them through its font operation and map ioctls.
#include "system/console_font.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/kd.h>
#endif

#include <cerrno>
#include <cstring>

#include "system/cp437.h"

namespace quire {

namespace {

// Moves fonts and Unicode maps between the program and a Linux virtual console, and converts
// between the console's font layout and packed 8x16 patterns. OpenConsoleFontDevice yields a
// device only where the display-mode question is answered; the device then wraps one ioctl
// exchange per operation and reports failure as false. The pattern and map helpers touch no
// device, so they work on any platform.
constexpr unsigned kGlyphs = 256;
constexpr unsigned kPatternBytes = 16;

#ifdef __linux__
// The largest font the console hands back: 512 glyphs of 32x32.
constexpr unsigned kMaxGlyphs = 512;
constexpr unsigned kMaxWidth = 32;
constexpr unsigned kMaxHeight = 32;

class VirtualConsole : public ConsoleFontDevice {
 public:
  // Takes ownership of the descriptor, which the destructor closes; copying is deleted because two
  // owners would close it twice.
  explicit VirtualConsole(int fd) : fd_(fd) {}
  ~VirtualConsole() override { ::close(fd_); }
  VirtualConsole(const VirtualConsole&) = delete;
  VirtualConsole& operator=(const VirtualConsole&) = delete;

  // Asks for the display mode afresh at each call, so the answer holds only while the console
  // stays in text mode.
  bool CanTakeFont(unsigned count, unsigned width, unsigned height) override {
    int mode = 0;
    if (::ioctl(fd_, KDGETMODE, &mode) != 0 || mode != KD_TEXT) return false;
    // Without a buffer the console only tells the size of its font, which
    // it does when it has font operations at all.
    console_font_op op{};
    op.op = KD_FONT_OP_GET;
    op.width = kMaxWidth;
    op.height = kMaxHeight;
    op.charcount = kMaxGlyphs;
    op.data = nullptr;
    if (::ioctl(fd_, KDFONTOP, &op) != 0) return false;
    return (count == 256 || count == 512) && width >= 1 && width <= kMaxWidth && height >= 1 &&
           height <= kMaxHeight;
  }

  bool GetFont(ConsoleFont& font) override {
    // Room for the largest font the request below admits: 512 glyphs with rows of (32 + 7) / 8 = 4
    // bytes.
    std::vector<uint8_t> buffer(kMaxGlyphs * ConsoleFont::kRowsPerGlyph * ((kMaxWidth + 7) / 8));
    console_font_op op{};
    op.op = KD_FONT_OP_GET;
    op.width = kMaxWidth;
    op.height = kMaxHeight;
    op.charcount = kMaxGlyphs;
    op.data = buffer.data();
    if (::ioctl(fd_, KDFONTOP, &op) != 0) return false;
    // The call has replaced the limits in op with the font's real size, so the buffer can be cut
    // to it. A width of 9 takes 2 bytes per row.
    font.width = op.width;
    font.height = op.height;
    font.charcount = op.charcount;
    buffer.resize(static_cast<size_t>(op.charcount) * ConsoleFont::kRowsPerGlyph * ((op.width + 7) / 8));
    font.data = std::move(buffer);
    return true;
  }

  bool SetFont(const ConsoleFont& font) override {
    // The console reads as many bytes as the size fields imply, so a shorter buffer is refused
    // before it would be read past its end.
    if (font.data.size() <
        static_cast<size_t>(font.charcount) * ConsoleFont::kRowsPerGlyph * ((font.width + 7) / 8)) {
      return false;
    }
    console_font_op op{};
    op.op = KD_FONT_OP_SET;
    op.width = font.width;
    op.height = font.height;
    op.charcount = font.charcount;
    op.data = const_cast<unsigned char*>(font.data.data());
    return ::ioctl(fd_, KDFONTOP, &op) == 0;
  }

  bool GetUnicodeMap(std::vector<UnicodePair>& map) override {
    std::vector<unipair> entries(1024);
    // A map needing 1500 entries fails the first pass, grows the table to 1500 and is read on the
    // second. The limit of four ends the loop if the map keeps growing between calls. The caller's
    // map changes only on success.
    for (int attempt = 0; attempt < 4; ++attempt) {
      unimapdesc desc{};
      desc.entry_ct = static_cast<unsigned short>(entries.size());
      desc.entries = entries.data();
      if (::ioctl(fd_, GIO_UNIMAP, &desc) == 0) {
        map.clear();
        for (unsigned i = 0; i < desc.entry_ct; ++i) map.push_back({entries[i].unicode, entries[i].fontpos});
        return true;
      }
      // Too small a table: the console says how many entries it needs.
      if (errno != ENOMEM || desc.entry_ct <= entries.size()) return false;
      entries.resize(desc.entry_ct);
    }
    return false;
  }

  bool SetUnicodeMap(const std::vector<UnicodePair>& map) override {
    unimapinit init{};
    // PIO_UNIMAP adds to the map in place, so the old pairs must be cleared first or they would
    // remain beside the new ones.
    if (::ioctl(fd_, PIO_UNIMAPCLR, &init) != 0) return false;
    std::vector<unipair> entries;
    entries.reserve(map.size());
    for (const UnicodePair& pair : map) entries.push_back({pair.unicode, pair.glyph});
    unimapdesc desc{};
    desc.entry_ct = static_cast<unsigned short>(entries.size());
    desc.entries = entries.data();
    return ::ioctl(fd_, PIO_UNIMAP, &desc) == 0;
  }

 private:
  int fd_;
};
#endif

}  // namespace

std::unique_ptr<ConsoleFontDevice> OpenConsoleFontDevice(const std::string& path) {
#ifdef __linux__
  // O_NOCTTY keeps the console from becoming the controlling terminal, and O_CLOEXEC keeps child
  // programs from inheriting the descriptor.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  int mode = 0;
  // Only a virtual console answers its display-mode question.
  if (::ioctl(fd, KDGETMODE, &mode) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<VirtualConsole>(fd);
#else
  (void)path;
  return nullptr;
#endif
}

ConsoleFont FontFromPatterns(const uint8_t* patterns) {
  ConsoleFont font;
  font.width = 8;
  font.height = kPatternBytes;
  font.charcount = kGlyphs;
  // Each glyph has a slot of kRowsPerGlyph bytes, of which the pattern fills the first 16; the
  // zero fill leaves the rest blank.
  font.data.assign(kGlyphs * ConsoleFont::kRowsPerGlyph, 0);
  for (unsigned g = 0; g < kGlyphs; ++g) {
    std::memcpy(&font.data[g * ConsoleFont::kRowsPerGlyph], patterns + g * kPatternBytes, kPatternBytes);
  }
  return font;
}

// Accepts only 256 glyphs of 8x16 and otherwise leaves patterns untouched. The caller provides 256
// * 16 = 4096 bytes; glyph 65 lands at 1040.
bool PatternsFromFont(const ConsoleFont& font, uint8_t* patterns) {
  if (font.width != 8 || font.height != kPatternBytes || font.charcount != kGlyphs ||
      font.data.size() < kGlyphs * ConsoleFont::kRowsPerGlyph) {
    return false;
  }
  for (unsigned g = 0; g < kGlyphs; ++g) {
    std::memcpy(patterns + g * kPatternBytes, &font.data[g * ConsoleFont::kRowsPerGlyph], kPatternBytes);
  }
  return true;
}

std::vector<UnicodePair> Cp437UnicodeMap() {
  std::vector<UnicodePair> map;
  for (unsigned b = 0; b < kGlyphs; ++b) {
    const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(b));
    // Byte 0 is written as a blank, which is byte 32's glyph already.
    if (b == 0 && u == U' ') continue;
    map.push_back({static_cast<uint16_t>(u), static_cast<uint16_t>(b)});
  }
  return map;
}

}  // namespace quire
