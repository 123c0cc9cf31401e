// A 64 MiB download from the loopback HTTPS server through
// download_verified_file, next to `curl -o` followed by `sha256sum` of the
// same file, in one run. Prints the times and their ratio; asserts nothing
// about time (only that every run produced the right file).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "device/downloads/apk_error.h"
#include "device/downloads/verified_download.h"
#include "downloads/https_test_server.h"
#include "support/test_app.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace tarsel;
using namespace tarsel::testing;

namespace {

int run(std::vector<std::string> args, const fs::path& out = {}) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!out.empty()) posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main() {
  TempDir work;
  HttpsTestServer server(work.path() / "server");
  std::string body(64u << 20, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 2654435761u) >> 13);
  server.put("big.apk", body);
  const std::string digest = sha256_hex(body);
  const std::string url = server.url("files/big.apk");
  DownloadOptions opt;
  opt.ca_file = server.ca_file();

  const int rounds = 3;
  std::vector<double> ours, theirs;
  bool all_ok = true;
  for (int r = 0; r < rounds; ++r) {
    const fs::path folder = work.path() / "ours";
    fs::remove_all(folder);
    auto t0 = std::chrono::steady_clock::now();
    try {
      download_verified_file(url, digest, folder, body.size(), opt);
    } catch (const ApkFailure& f) {
      std::fprintf(stderr, "download failed: %s\n", f.what());
      all_ok = false;
    }
    ours.push_back(seconds_since(t0));

    const fs::path file = work.path() / "curl.apk";
    const fs::path sum = work.path() / "curl.sha256";
    t0 = std::chrono::steady_clock::now();
    int rc = run({"curl", "-sS", "--fail", "--cacert", opt.ca_file->string(), "-o", file.string(), url});
    int rc2 = run({"sha256sum", file.string()}, sum);
    theirs.push_back(seconds_since(t0));
    if (rc != 0 || rc2 != 0 || read_file(sum).substr(0, 64) != digest) {
      std::fprintf(stderr, "curl + sha256sum failed (%d, %d)\n", rc, rc2);
      all_ok = false;
    }
    fs::remove(file);
  }
  const double best_ours = *std::min_element(ours.begin(), ours.end());
  const double best_theirs = *std::min_element(theirs.begin(), theirs.end());
  std::printf("64 MiB over loopback HTTPS, best of %d:\n", rounds);
  std::printf("  download_verified_file     %.3f s (%.0f MiB/s)\n", best_ours, 64 / best_ours);
  std::printf("  curl -o + sha256sum        %.3f s (%.0f MiB/s)\n", best_theirs, 64 / best_theirs);
  std::printf("  ratio ours / curl+sha256sum: %.2f\n", best_ours / best_theirs);
  return all_ok ? 0 : 1;
}
