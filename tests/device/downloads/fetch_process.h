#pragma once
// tarsel_download_fetch run as a process of its own: a second program
// instance downloading beside the test (or beside another one).
#include <cstdio>
#include <string>
#include <vector>

namespace tarsel::testing {

class FetchProcess {
 public:
  // Starts at once: tarsel_download_fetch MODE ARGS...
  explicit FetchProcess(const std::vector<std::string>& args) {
    std::string cmd = "'" TARSEL_DOWNLOAD_FETCH "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    pipe_ = ::popen(cmd.c_str(), "r");
  }
  ~FetchProcess() { result(); }
  FetchProcess(const FetchProcess&) = delete;
  FetchProcess& operator=(const FetchProcess&) = delete;

  // Waits for the process and gives its line: a path, "ok" or "error: …".
  std::string result() {
    if (pipe_) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, pipe_)) > 0) out_.append(buf, n);
      ::pclose(pipe_);
      pipe_ = nullptr;
      while (!out_.empty() && out_.back() == '\n') out_.pop_back();
    }
    return out_;
  }

 private:
  FILE* pipe_ = nullptr;
  std::string out_;
};

}  // namespace tarsel::testing
