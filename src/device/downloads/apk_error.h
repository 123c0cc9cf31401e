#pragma once
// The failure of a verified download or of a digest check.
//
// Like AdbError, an ApkError is a plain value; the routines report it by
// throwing ApkFailure, whose what() is the display text, so an uncaught
// failure still answers a command with the right words.
#include <cstdint>
#include <exception>
#include <string>
#include <system_error>

namespace tarsel {

struct ApkError {
  enum class Kind : std::uint8_t {
    DownloadFailed,    // text: the client's description, request URL removed
    ChecksumMismatch,  //
    SizeMismatch,      // expected, got
    InvalidSha256,     //
    HttpsOnly,         //
    Io,                // text: the system's description
  };

  Kind kind = Kind::Io;
  std::string text;
  std::uint64_t expected = 0;
  std::uint64_t got = 0;

  static ApkError download_failed(std::string text) { return {Kind::DownloadFailed, std::move(text)}; }
  static ApkError checksum_mismatch() { return {Kind::ChecksumMismatch, {}}; }
  static ApkError size_mismatch(std::uint64_t expected, std::uint64_t got) {
    return {Kind::SizeMismatch, {}, expected, got};
  }
  static ApkError invalid_sha256() { return {Kind::InvalidSha256, {}}; }
  static ApkError https_only() { return {Kind::HttpsOnly, {}}; }
  static ApkError io(std::string text) { return {Kind::Io, std::move(text)}; }
  static ApkError io(const std::error_code& ec) { return io(ec.message()); }
};

// "download failed: …", "checksum mismatch", "size mismatch: expected N, got M",
// "invalid sha256", "only https URLs are allowed", "io: …".
std::string apk_error_display(const ApkError& e);

class ApkFailure : public std::exception {
 public:
  explicit ApkFailure(ApkError e) : error_(std::move(e)), display_(apk_error_display(error_)) {}
  const ApkError& error() const noexcept { return error_; }
  const char* what() const noexcept override { return display_.c_str(); }

 private:
  ApkError error_;
  std::string display_;
};

}  // namespace tarsel
