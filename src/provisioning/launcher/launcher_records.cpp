#include "provisioning/launcher/launcher_records.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "core/app_folders.h"
#include "core/command_error.h"
#include "core/os_error.h"
#include "device/adb/adb_backend.h"
#include "platform/file_io.h"
#include "platform/files.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

std::mutex& launcher_records_lock() {
  static std::mutex mu;
  return mu;
}

[[noreturn]] void fail_io(int err) { throw LauncherRecordsError(os_error_text(err)); }

std::uint64_t now_secs() {
  auto d = std::chrono::system_clock::now().time_since_epoch();
  return d.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

enum class FileState { ok, missing, corrupt, unreadable };
struct Loaded {
  LauncherRecords records;
  FileState state = FileState::missing;
  int err = 0;
};

Loaded read_file(const fs::path& path) {
  Loaded out;
  std::string bytes;
  try {
    read_file_chunks(path, [&](std::string_view piece) { bytes.append(piece); });
  } catch (const std::system_error& e) {
    out.err = e.code().value();
    out.state = out.err == ENOENT ? FileState::missing : FileState::unreadable;
    return out;
  }
  if (auto parsed = parse_launcher_records(bytes)) {
    out.records = std::move(*parsed);
    out.state = FileState::ok;
  } else {
    out.state = FileState::corrupt;
  }
  return out;
}

void make_parent(const fs::path& path) {
  if (!path.has_parent_path()) return;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) throw LauncherRecordsError(os_error_text(ec.value()));
}

fs::path sibling(const fs::path& records, std::string_view suffix) {
  fs::path p = records;
  p += std::string(suffix);
  return p;
}

// Cross-process exclusion for writers, held with the in-process lock: an
// flock on "launcher-records.json.lock", which stays in the folder.
// Temporary files still there once it is taken were left by a writer that
// died between writing and renaming; they are removed.
class WriterLock {
 public:
  explicit WriterLock(const fs::path& records) : lock_(take(records)) {
    const std::string tmp_prefix = records.filename().string() + ".tmp";
    remove_files_starting_with(records.has_parent_path() ? records.parent_path() : fs::path("."), tmp_prefix);
  }

 private:
  static FileLock take(const fs::path& records) {
    try {
      return FileLock(sibling(records, ".lock"), false);
    } catch (const std::system_error& e) {
      fail_io(e.code().value());
    }
  }
  FileLock lock_;
};

// Moves an unparsable file aside so that its contents are kept.
void move_aside(const fs::path& path) {
  std::string base = path.string() + ".corrupt-" + std::to_string(now_secs());
  std::string target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) fail_io(ec.value());
}

// Load for a write: a corrupt file is moved aside, an unreadable one stops the write.
LauncherRecords load_for_write(const fs::path& path) {
  Loaded l = read_file(path);
  if (l.state == FileState::unreadable) fail_io(l.err);
  if (l.state == FileState::corrupt) move_aside(path);
  return std::move(l.records);
}

// A SAX-level check the DOM parser cannot make: a member named twice inside
// one record. (A key named twice at the top keeps its last record.)
struct DuplicateMemberCheck {
  std::vector<std::set<std::string>> keys;
  bool duplicate = false;
  bool operator()(int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    if (event == E::object_start) keys.emplace_back();
    if (event == E::object_end && !keys.empty()) keys.pop_back();
    if (event == E::key && depth == 2 && keys.size() == 2) {
      if (!keys.back().insert(parsed.get<std::string>()).second) duplicate = true;
    }
    return true;
  }
};

}  // namespace

fs::path launcher_records_path(const AppHandle& app) {
  return require_folder(app.folders->data_dir()) / "launcher-records.json";
}

std::string launcher_record_key(AdbBackend& adb, const std::string& serial) {
  try {
    std::string v = adb.adb_getprop(serial, "ro.serialno");
    if (!v.empty()) return v;
  } catch (const AdbFailure&) {
  }
  return serial;
}

std::string serialize_launcher_records(const LauncherRecords& records) {
  Json root = Json::object();
  for (const auto& [key, rec] : records) {
    Json r = Json::object();
    r["previous"] = rec.previous;
    r["recorded_at"] = rec.recorded_at;
    root[key] = std::move(r);
  }
  return root.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::optional<LauncherRecords> parse_launcher_records(std::string_view text) {
  DuplicateMemberCheck check;
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text.begin(), text.end(), std::ref(check), true, false);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  if (check.duplicate || !doc.is_object()) return std::nullopt;
  LauncherRecords out;
  for (const auto& [key, value] : doc.items()) {
    const nlohmann::json* prev = nullptr;
    const nlohmann::json* at = nullptr;
    if (value.is_object()) {
      auto p = value.find("previous");
      auto a = value.find("recorded_at");
      if (p == value.end() || a == value.end()) return std::nullopt;
      prev = &*p;
      at = &*a;
    } else if (value.is_array() && value.size() == 2) {
      prev = &value[0];
      at = &value[1];
    } else {
      return std::nullopt;
    }
    if (!prev->is_string() || !at->is_number_unsigned()) return std::nullopt;
    out[key] = LauncherRecord{prev->get<std::string>(), at->get<std::uint64_t>()};
  }
  return out;
}

LauncherRecords load_launcher_records(const fs::path& path) { return read_file(path).records; }

void save_launcher_records(const fs::path& path, const LauncherRecords& records) {
  make_parent(path);
  std::string bytes = serialize_launcher_records(records);
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  TemporaryFile tmp;
  try {
    tmp = create_unique_file(dir, path.filename().string() + ".tmp.");
  } catch (const std::system_error& e) {
    fail_io(e.code().value());
  }
  try {
    write_all(tmp.fd.get(), bytes);
    sync_file(tmp.fd.get());
    fs::rename(tmp.path, path);
  } catch (const std::system_error& e) {
    std::error_code ignored;
    fs::remove(tmp.path, ignored);
    fail_io(e.code().value());
  } catch (...) {
    std::error_code ignored;
    fs::remove(tmp.path, ignored);
    throw;
  }
  sync_folder(path.parent_path());
}

std::optional<LauncherRecord> lookup_launcher_record(const fs::path& path, const std::string& key) {
  std::lock_guard lock(launcher_records_lock());
  auto records = load_launcher_records(path);
  auto it = records.find(key);
  if (it == records.end()) return std::nullopt;
  return it->second;
}

void store_launcher_record(const fs::path& path, const std::string& key, const std::string& previous) {
  std::lock_guard lock(launcher_records_lock());
  make_parent(path);
  WriterLock writer(path);
  auto records = load_for_write(path);
  records[key] = LauncherRecord{previous, now_secs()};
  save_launcher_records(path, records);
}

void remove_launcher_record(const fs::path& path, const std::string& key) {
  std::lock_guard lock(launcher_records_lock());
  // Most TVs switched off have no record: reading needs no lock file, so a
  // data folder that cannot be written fails only a removal that must write.
  auto has_record = [&] {
    Loaded l = read_file(path);
    if (l.state == FileState::unreadable) fail_io(l.err);
    return l.records.contains(key);
  };
  if (!has_record()) return;
  WriterLock writer(path);
  Loaded l = read_file(path);  // again: another instance may have written meanwhile
  if (l.state == FileState::unreadable) fail_io(l.err);
  if (!l.records.erase(key)) return;
  save_launcher_records(path, l.records);
}

}  // namespace tarsel
