#include "device/downloads/sha256.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>
#include <system_error>

#include "core/utf8_text.h"
#include "device/downloads/apk_error.h"
#include "platform/file_io.h"

namespace tarsel {

struct Sha256::Ctx {
  EVP_MD_CTX* md = nullptr;
};

Sha256::Sha256() : ctx_(std::make_unique<Ctx>()) {
  ctx_->md = EVP_MD_CTX_new();
  if (!ctx_->md || EVP_DigestInit_ex(ctx_->md, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("sha256 unavailable");
  }
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_->md); }

void Sha256::update(const void* data, std::size_t len) {
  if (len) EVP_DigestUpdate(ctx_->md, data, len);
}

std::string Sha256::hex_final() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx_->md, md.data(), &n);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (unsigned int i = 0; i < n; ++i) {
    out.push_back(kHex[md[i] >> 4]);
    out.push_back(kHex[md[i] & 0xf]);
  }
  return out;
}

std::string normalize_sha256(std::string_view text) {
  // Invalid UTF-8 can never trim to 64 hex digits.
  if (!is_valid_utf8(text)) throw ApkFailure(ApkError::invalid_sha256());
  std::string_view t = utf8_trim(text);
  if (t.empty() || t.size() != 64) throw ApkFailure(ApkError::invalid_sha256());
  std::string out(t);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (!hex) throw ApkFailure(ApkError::invalid_sha256());
  }
  return out;
}

void sha256_file_matches(const std::filesystem::path& file, std::string_view expected) {
  const std::string want = normalize_sha256(expected);
  Sha256 sha;
  try {
    read_file_chunks(file, [&](std::string_view piece) { sha.update(piece.data(), piece.size()); });
  } catch (const std::system_error& e) {
    throw ApkFailure(ApkError::io(e.code()));
  }
  if (sha.hex_final() != want) throw ApkFailure(ApkError::checksum_mismatch());
}

}  // namespace tarsel
