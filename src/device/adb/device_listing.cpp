#include "device/adb/device_listing.h"

#include <cmath>
#include <string>

#include "core/text_lines.h"
#include "device/adb/adb_ceiling.h"

namespace tarsel {

namespace {

// One reply as the client printed it: its heading line, the list, then a
// line feed of its own.
struct Reply {
  std::string_view list;
  std::vector<std::string_view> lines;
  std::vector<std::optional<DeviceEntry>> entries;  // one per line
  // Lines that reached the client whole: all of them when the list ends
  // with a line feed, else all but the last.
  std::size_t whole_lines = 0;
  // Every line reached the client whole and names a device.
  bool sound = false;
};

Reply read_reply(std::string_view out) {
  Reply r;
  const auto heading_end = out.find('\n');
  r.list = heading_end == std::string_view::npos ? std::string_view{} : out.substr(heading_end + 1);
  if (r.list.ends_with("\r\n"))
    r.list.remove_suffix(2);
  else if (r.list.ends_with('\n'))
    r.list.remove_suffix(1);
  r.lines = split_lines(r.list);
  for (auto line : r.lines) r.entries.push_back(parse_device_line(line));
  const bool ends_whole = r.list.empty() || r.list.ends_with('\n');
  r.whole_lines = ends_whole ? r.lines.size() : r.lines.size() - 1;
  r.sound = ends_whole;
  for (const auto& e : r.entries) r.sound = r.sound && e.has_value();
  return r;
}

std::vector<DeviceEntry> listed(const Reply& r) {
  std::vector<DeviceEntry> out;
  for (const auto& e : r.entries)
    if (e) out.push_back(*e);
  return out;
}

// Whether `with_models` came whole: every line whole, and at least half as
// many TVs as `plain` lists. A cut reply shows about a sixteenth of them
// (at most an eighth: one `-l` line is never eight times another's
// length), while TVs that come or go between the two runs change a few.
bool came_whole(const Reply& with_models, const Reply& plain) {
  return with_models.sound && plain.sound && 2 * with_models.entries.size() >= plain.entries.size();
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // "%04x" writes lower case only
}

// `cut` is the `-l` reply read with a misread length and `plain` the whole
// list: the first serial of `cut` is the plain one after the length's fifth
// digit, and each of its lines that came whole is the plain line's device.
bool cut_and_explained_by(const Reply& cut, const Reply& plain) {
  if (cut.list.size() < kAdbMisreadLength || !plain.sound || plain.entries.empty()) return false;
  if (cut.whole_lines == 0 || cut.whole_lines > plain.entries.size()) return false;
  for (std::size_t i = 0; i < cut.whole_lines; ++i) {
    if (!cut.entries[i]) return false;
    std::string_view serial = cut.entries[i]->serial;
    if (i == 0) {
      if (serial.size() < 2 || hex_value(serial.front()) < 0) return false;
      serial.remove_prefix(1);
    }
    if (serial != plain.entries[i]->serial) return false;
  }
  return true;
}

// How many devices a cut reply stood for: its true length (the misread
// four digits times 16 plus the spilled fifth) over the mean length of the
// lines that came whole after the first.
std::size_t about_how_many(const Reply& r) {
  const int fifth = r.list.empty() ? -1 : hex_value(r.list.front());
  if (r.list.size() < kAdbMisreadLength || fifth < 0 || r.whole_lines < 2) return r.entries.size();
  std::size_t bytes = 0;
  for (std::size_t i = 1; i < r.whole_lines; ++i) bytes += r.lines[i].size() + 1;
  const double mean = static_cast<double>(bytes) / static_cast<double>(r.whole_lines - 1);
  const double length = static_cast<double>(r.list.size() * 16 + static_cast<std::size_t>(fifth));
  return static_cast<std::size_t>(std::lround(length / mean));
}

}  // namespace

std::optional<std::vector<DeviceEntry>> uncut_device_listing(std::string_view long_stdout) {
  Reply r = read_reply(long_stdout);
  if (r.list.size() >= kAdbMisreadLength) return std::nullopt;
  return listed(r);
}

Result<std::vector<DeviceEntry>, AdbError> checked_device_listing(std::string_view long_stdout,
                                                                  std::string_view plain_stdout) {
  const Reply with_models = read_reply(long_stdout);
  const Reply plain = read_reply(plain_stdout);
  if (came_whole(with_models, plain)) return listed(with_models);

  if (cut_and_explained_by(with_models, plain)) {
    std::vector<DeviceEntry> out = listed(plain);
    for (std::size_t i = 0; i < with_models.whole_lines; ++i) out[i].model = with_models.entries[i]->model;
    return out;
  }

  if (!plain.sound && plain.list.size() >= kAdbMisreadLength)
    return AdbError::io("adb holds about " + std::to_string(about_how_many(plain)) +
                        " TVs, more than its device list can carry whole; " + std::string(kDisconnectTvsThatAreDone) +
                        ", then list again");
  return AdbError::io("adb's device list changed while it was read (" + std::to_string(plain.entries.size()) +
                      " TVs listed); list again");
}

}  // namespace tarsel
