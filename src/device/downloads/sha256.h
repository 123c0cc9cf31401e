#pragma once
// SHA-256 digests of downloads and cached files (OpenSSL libcrypto).
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tarsel {

// An incremental SHA-256 over a stream of chunks.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(const void* data, std::size_t len);
  // The digest as 64 lower-case hexadecimal digits; the object is spent.
  std::string hex_final();

 private:
  struct Ctx;
  std::unique_ptr<Ctx> ctx_;
};

// Trims Unicode white space, lower-cases ASCII letters, and requires exactly
// 64 hexadecimal digits. Throws ApkFailure(InvalidSha256).
std::string normalize_sha256(std::string_view text);

// Succeeds when the file's SHA-256 equals the normalised expected digest.
// Throws ApkFailure: InvalidSha256 (checked first), Io, ChecksumMismatch.
void sha256_file_matches(const std::filesystem::path& file, std::string_view expected);

}  // namespace tarsel
