#pragma once
// launcher-records.json: the home activity each TV had before the launcher
// app was made its home app, keyed by the TV's hardware serial.
//
// Every read-modify-write runs under one process-wide lock and, for writes,
// an flock on "launcher-records.json.lock" beside the file, so two running
// instances of the program cannot lose each other's records; a removal that
// finds no record writes nothing and takes no lock file. The file is replaced
// through a unique temporary file ("launcher-records.json.tmp.XXXXXX") that
// is flushed to disk (file and folder) before the rename; temporary files a
// writer left when it died are removed under the lock. A file that cannot be parsed is moved aside to
// "launcher-records.json.corrupt-<secs>" before a new one is written; a file
// that cannot be read at all makes writes fail rather than overwrite it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/command_context.h"

namespace tarsel {

class AdbBackend;

struct LauncherRecord {
  std::string previous;
  std::uint64_t recorded_at = 0;

  bool operator==(const LauncherRecord&) const = default;
};
using LauncherRecords = std::map<std::string, LauncherRecord>;

// A failed store or removal; what() is the I/O error's message.
class LauncherRecordsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The data folder joined with "launcher-records.json"; CommandError("unknown path").
std::filesystem::path launcher_records_path(const AppHandle& app);
// "ro.serialno", or the adb serial when that read fails or is empty.
std::string launcher_record_key(AdbBackend& adb, const std::string& serial);

// The pretty form: two-space indent, "{}" when empty, no final line feed.
std::string serialize_launcher_records(const LauncherRecords& records);
// None when the text breaks any rule of the file's form.
std::optional<LauncherRecords> parse_launcher_records(std::string_view text);

// Reads the file; any failure gives an empty map.
LauncherRecords load_launcher_records(const std::filesystem::path& path);
// Writes the file (folder created); throws LauncherRecordsError.
void save_launcher_records(const std::filesystem::path& path, const LauncherRecords& records);

std::optional<LauncherRecord> lookup_launcher_record(const std::filesystem::path& path, const std::string& key);
void store_launcher_record(const std::filesystem::path& path, const std::string& key, const std::string& previous);
void remove_launcher_record(const std::filesystem::path& path, const std::string& key);

}  // namespace tarsel
