#pragma once
// Test peers for downloads: a real HTTPS server on 127.0.0.1 (python3, with
// a CA and certificate made by openssl at start) and ZIP archives built on
// the fly with libzip.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarsel::testing {

class HttpsTestServer {
 public:
  // Serves `work`/files; keeps its certificates and request log in `work`.
  explicit HttpsTestServer(std::filesystem::path work);
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  // "https://127.0.0.1:PORT/" + path
  std::string url(std::string_view path) const;
  int port() const { return port_; }
  // The test CA that signed the server's certificate.
  std::filesystem::path ca_file() const { return work_ / "ca.pem"; }
  // Puts a file to be served under /files/NAME (and the other routes).
  void put(const std::string& name, std::string_view content) const;
  // Requests received so far.
  std::size_t requests() const;

 private:
  std::filesystem::path work_;
  pid_t pid_ = -1;
  int port_ = 0;
};

struct ZipEntry {
  std::string name;
  std::string content;
  bool deflate = true;
};
// Writes a ZIP archive with these entries.
void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);
// Flips the CRC-32 recorded for the first entry in both the local and the
// central header, so the data no longer matches it.
void corrupt_first_crc(const std::filesystem::path& zip);

std::string sha256_hex(std::string_view data);
std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, std::string_view content);

}  // namespace tarsel::testing
