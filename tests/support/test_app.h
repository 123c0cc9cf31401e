#pragma once
// A small in-process host for command tests: one AppState, folders under a
// temporary root, recorded events, and a blocking call helper.
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/dispatcher.h"
#include "core/event_sink.h"
#include "platform/folders.h"

namespace tarsel::testing {

class RecordingEvents final : public EventSink {
 public:
  bool emit(std::string_view name, const Json& payload) override {
    std::lock_guard lock(mu_);
    events_.emplace_back(std::string(name), payload);
    return true;
  }
  std::vector<std::pair<std::string, Json>> events() const {
    std::lock_guard lock(mu_);
    return events_;
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::pair<std::string, Json>> events_;
};

// Folders under one root; any of them can be made unresolvable.
class TempFolders final : public Folders {
 public:
  explicit TempFolders(std::filesystem::path root) : root_(std::move(root)) {}
  std::optional<std::filesystem::path> data_dir() const override { return pick(root_ / "data"); }
  std::optional<std::filesystem::path> local_data_dir() const override { return pick(root_ / "local"); }
  std::optional<std::filesystem::path> cache_dir() const override { return pick(root_ / "cache"); }
  std::optional<std::filesystem::path> download_dir() const override { return pick(root_ / "Downloads"); }
  bool unresolvable = false;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::optional<std::filesystem::path> pick(std::filesystem::path p) const {
    if (unresolvable) return std::nullopt;
    return p;
  }
  std::filesystem::path root_;
};

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TestApp {
 public:
  TestApp() : folders(dir.path()), dispatcher(AppHandle{&state, &events, &folders}) {}

  // Invokes through the capability check and dispatcher; waits for the answer.
  Answer call(const std::string& command, Json args = Json::object(), const std::string& window = "main");

  TempDir dir;
  AppState state;
  RecordingEvents events;
  TempFolders folders;
  Dispatcher dispatcher;
};

}  // namespace tarsel::testing
