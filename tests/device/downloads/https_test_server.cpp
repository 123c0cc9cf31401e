#include "device/downloads/https_test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "device/downloads/sha256.h"

extern char** environ;

namespace tarsel::testing {

HttpsTestServer::HttpsTestServer(std::filesystem::path work) : work_(std::move(work)) {
  std::filesystem::create_directories(work_ / "files");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  std::string script = TARSEL_HTTPS_SERVER_PY;
  std::string dir = work_.string();
  char* argv[] = {const_cast<char*>("python3"), script.data(), dir.data(), nullptr};
  int rc = posix_spawnp(&pid_, "python3", &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    throw std::runtime_error("cannot start python3");
  }
  // The port line comes once the certificates exist.
  std::string line;
  pollfd pfd{fds[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos && poll(&pfd, 1, 30000) > 0) {
    char buf[64];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  port_ = std::atoi(line.c_str());
  if (port_ <= 0) throw std::runtime_error("the HTTPS test server did not start");
}

HttpsTestServer::~HttpsTestServer() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string HttpsTestServer::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + std::string(path);
}

void HttpsTestServer::put(const std::string& name, std::string_view content) const {
  write_file(work_ / "files" / name, content);
}

std::size_t HttpsTestServer::requests() const {
  std::ifstream in(work_ / "requests.log");
  std::size_t n = 0;
  for (std::string l; std::getline(in, l);) ++n;
  return n;
}

void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) throw std::runtime_error("zip_open");
  for (const auto& e : entries) {
    zip_source_t* src = zip_source_buffer(za, e.content.data(), e.content.size(), 0);
    zip_int64_t idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_OVERWRITE);
    if (idx < 0) throw std::runtime_error("zip_file_add");
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  if (zip_close(za) != 0) throw std::runtime_error("zip_close");
}

void corrupt_first_crc(const std::filesystem::path& zip) {
  std::string data = read_file(zip);
  // Local header: signature PK\3\4, CRC at offset 14.
  std::size_t local = data.find("PK\x03\x04");
  // Central header: signature PK\1\2, CRC at offset 16.
  std::size_t central = data.find("PK\x01\x02");
  if (local == std::string::npos || central == std::string::npos) throw std::runtime_error("not a zip");
  data[local + 14] ^= 0x5a;
  data[central + 16] ^= 0x5a;
  write_file(zip, data);
}

std::string sha256_hex(std::string_view data) {
  Sha256 sha;
  sha.update(data.data(), data.size());
  return sha.hex_final();
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::filesystem::path& p, std::string_view content) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace tarsel::testing
