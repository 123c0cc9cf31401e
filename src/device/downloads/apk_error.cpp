#include "device/downloads/apk_error.h"

namespace tarsel {

std::string apk_error_display(const ApkError& e) {
  switch (e.kind) {
    case ApkError::Kind::DownloadFailed: return "download failed: " + e.text;
    case ApkError::Kind::ChecksumMismatch: return "checksum mismatch";
    case ApkError::Kind::SizeMismatch:
      return "size mismatch: expected " + std::to_string(e.expected) + ", got " + std::to_string(e.got);
    case ApkError::Kind::InvalidSha256: return "invalid sha256";
    case ApkError::Kind::HttpsOnly: return "only https URLs are allowed";
    case ApkError::Kind::Io: return "io: " + e.text;
  }
  return "io: " + e.text;
}

}  // namespace tarsel
