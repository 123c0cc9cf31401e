#pragma once
// The application's managed folders, resolved the platform's way. None is
// created or inspected here; a folder that cannot be resolved (no home
// folder) is empty, which callers answer as "unknown path".
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tarsel {

class Folders {
 public:
  virtual ~Folders() = default;
  virtual std::optional<std::filesystem::path> data_dir() const = 0;        // launcher records
  virtual std::optional<std::filesystem::path> local_data_dir() const = 0;  // platform tools
  virtual std::optional<std::filesystem::path> cache_dir() const = 0;       // apk cache, self-update
  virtual std::optional<std::filesystem::path> download_dir() const = 0;    // CSV files
};

// The folders of this platform, each in a folder named after `identifier`
// (on Linux: XDG, read afresh on every call).
std::unique_ptr<Folders> make_system_folders(std::string identifier);

}  // namespace tarsel
