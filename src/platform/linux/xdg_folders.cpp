// XDG base directories: data and local data under $XDG_DATA_HOME (default
// ~/.local/share), cache under $XDG_CACHE_HOME (default ~/.cache), each in a
// folder named after the identifier; Downloads from user-dirs.dirs.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/folders.h"

namespace tarsel {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> home_dir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home);
  struct passwd pw {};
  struct passwd* result = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir && *result->pw_dir)
    return fs::path(result->pw_dir);
  return std::nullopt;
}

// An XDG variable counts only when it holds an absolute path.
std::optional<fs::path> xdg_base(const char* var, const char* fallback_under_home) {
  const char* v = std::getenv(var);
  if (v && *v == '/') return fs::path(v);
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / fallback_under_home;
}

std::optional<fs::path> config_home() { return xdg_base("XDG_CONFIG_HOME", ".config"); }

// Reads XDG_DOWNLOAD_DIR="$HOME/..." from user-dirs.dirs.
std::optional<fs::path> user_dirs_download(const fs::path& home) {
  auto cfg = config_home();
  if (!cfg) return std::nullopt;
  std::ifstream in(*cfg / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOWNLOAD_DIR=";
    auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
    if (!value.empty() && value.front() == '/') return fs::path(value);
  }
  return std::nullopt;
}

class XdgFolders final : public Folders {
 public:
  explicit XdgFolders(std::string identifier) : identifier_(std::move(identifier)) {}

  std::optional<fs::path> data_dir() const override {
    auto base = xdg_base("XDG_DATA_HOME", ".local/share");
    if (!base) return std::nullopt;
    return *base / identifier_;
  }
  std::optional<fs::path> local_data_dir() const override { return data_dir(); }
  std::optional<fs::path> cache_dir() const override {
    auto base = xdg_base("XDG_CACHE_HOME", ".cache");
    if (!base) return std::nullopt;
    return *base / identifier_;
  }
  std::optional<fs::path> download_dir() const override {
    auto home = home_dir();
    if (!home) return std::nullopt;
    if (auto d = user_dirs_download(*home)) return d;
    return *home / "Downloads";
  }

 private:
  std::string identifier_;
};

}  // namespace

std::unique_ptr<Folders> make_system_folders(std::string identifier) {
  return std::make_unique<XdgFolders>(std::move(identifier));
}

}  // namespace tarsel
