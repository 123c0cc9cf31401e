#include "device/downloads/sha256.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>
#include <system_error>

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

namespace {

// The UTF-8 forms of the Unicode White_Space characters.
constexpr std::string_view kWhiteSpace[] = {
    "\t", "\n", "\v", "\f", "\r", " ",
    "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

std::string_view trim_white_space(std::string_view s) {
  for (bool again = true; again && !s.empty();) {
    again = false;
    for (auto ws : kWhiteSpace) {
      if (s.starts_with(ws)) {
        s.remove_prefix(ws.size());
        again = true;
      }
      if (s.ends_with(ws)) {
        s.remove_suffix(ws.size());
        again = true;
      }
    }
  }
  return s;
}

}  // namespace

std::string normalize_sha256(std::string_view text) {
  std::string_view t = trim_white_space(text);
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
