// Verified downloads of 64 MiB and 512 MiB from the loopback HTTPS server
// through download_verified_file, next to `curl -o` followed by `sha256sum`
// of the same file, ours and baseline interleaved in one run. Each side runs
// as its own processes, so their peak resident memory (ru_maxrss) is theirs
// alone. Prints table rows (bench_row.h); asserts nothing about time, only
// that every run produced the right file.
//
//   download_bench [ROUNDS=3]
#include <fcntl.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_row.h"
#include "device/downloads/https_test_server.h"
#include "device/downloads/verified_download.h"
#include "support/test_app.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace tarsel;
using namespace tarsel::testing;

namespace {

struct Run {
  int status = -1;
  double secs = 0;
  double peak_mib = 0;  // of the process
};

// Runs a program to its end; its stdout goes to `out` when given.
Run run(std::vector<std::string> args, const fs::path& out = {}) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!out.empty()) posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Run r;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return r;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return r;
}

// A file of `mib` MiB of varied bytes, written in chunks; its SHA-256.
std::string write_body(const fs::path& path, std::size_t mib) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  std::string chunk(1u << 20, '\0');
  for (std::size_t m = 0; m < mib; ++m) {
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(((m << 20) + i) * 2654435761u >> 13);
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    EVP_DigestUpdate(ctx, chunk.data(), chunk.size());
  }
  unsigned char md[32];
  EVP_DigestFinal_ex(ctx, md, nullptr);
  EVP_MD_CTX_free(ctx);
  static const char* hex = "0123456789abcdef";
  std::string digest;
  for (unsigned char b : md) {
    digest += hex[b >> 4];
    digest += hex[b & 15];
  }
  return digest;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The child side of our measurement: one download, exit status 0 when the
// verified file is there.
int fetch(const std::string& url, const std::string& digest, const fs::path& folder, std::uint64_t size,
          const fs::path& ca) {
  DownloadOptions opt;
  opt.ca_file = ca;
  try {
    auto file = download_verified_file(url, digest, folder, size, opt);
    return fs::exists(file) ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "download failed: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "--fetch") {
    return fetch(argv[2], argv[3], argv[4], std::stoull(argv[5]), argv[6]);
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string self = fs::canonical("/proc/self/exe").string();
  TempDir work;
  HttpsTestServer server(work.path() / "server");
  bool all_ok = true;
  for (std::size_t mib : {64u, 512u}) {
    const std::string name = "body-" + std::to_string(mib) + ".apk";
    const std::string digest = write_body(work.path() / "server" / "files" / name, mib);
    const std::string url = server.url("files/" + name);
    const std::string size = std::to_string(mib << 20);
    std::vector<double> ours_s, ours_mem, base_s, base_mem;
    for (int r = 0; r < rounds; ++r) {
      const fs::path folder = work.path() / "ours";
      fs::remove_all(folder);
      Run a = run({self, "--fetch", url, digest, folder.string(), size, server.ca_file().string()});
      all_ok = all_ok && a.status == 0;
      ours_s.push_back(a.secs);
      ours_mem.push_back(a.peak_mib);
      fs::remove_all(folder);

      const fs::path file = work.path() / "curl.apk";
      const fs::path sum = work.path() / "curl.sha256";
      Run c = run({"curl", "-sS", "--fail", "--cacert", server.ca_file().string(), "-o", file.string(), url});
      Run h = run({"sha256sum", file.string()}, sum);
      all_ok = all_ok && c.status == 0 && h.status == 0 && read_file(sum).substr(0, 64) == digest;
      base_s.push_back(c.secs + h.secs);
      base_mem.push_back(std::max(c.peak_mib, h.peak_mib));
      fs::remove(file);
    }
    const std::string what = std::to_string(mib) + " MiB verified download";
    bench::print_row(what + ", time: download_verified_file vs curl -o + sha256sum", bench::duration(median(ours_s)),
                     bench::duration(median(base_s)), median(ours_s) / median(base_s));
    bench::print_row(what + ", peak memory (max RSS): ours vs curl / sha256sum",
                     bench::figure(median(ours_mem), "MiB", 1), bench::figure(median(base_mem), "MiB", 1),
                     median(ours_mem) / median(base_mem));
    fs::remove(work.path() / "server" / "files" / name);
  }
  if (!all_ok) std::fprintf(stderr, "download_bench: a run did not produce the right file\n");
  return all_ok ? 0 : 1;
}
