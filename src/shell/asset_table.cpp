#include "shell/asset_table.h"

#include <brotli/decode.h>

#include <memory>

namespace tarsel {

AssetTable::AssetTable(std::span<const AssetEntry> entries, std::span<const std::string_view> script_hashes)
    : entries_(entries), hashes_(script_hashes) {
  index_.reserve(entries.size());
  for (const auto& e : entries_) index_.emplace(e.path, &e);
}

const AssetEntry* AssetTable::find(std::string_view path) const {
  auto it = index_.find(path);
  return it == index_.end() ? nullptr : it->second;
}

std::optional<std::string> AssetTable::lookup(std::string_view path) const {
  const AssetEntry* e = find(path);
  if (!e) return std::nullopt;
  return brotli_decompress(e->data, e->size);
}

std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> dec(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!dec) return std::nullopt;
  std::string out;
  std::size_t avail_in = size;
  const std::uint8_t* next_in = data;
  unsigned char buf[64 * 1024];
  for (;;) {
    std::size_t avail_out = sizeof buf;
    std::uint8_t* next_out = buf;
    auto rc = BrotliDecoderDecompressStream(dec.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buf), sizeof buf - avail_out);
    if (rc == BROTLI_DECODER_RESULT_SUCCESS) return avail_in == 0 ? std::optional(std::move(out)) : std::nullopt;
    if (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // an error, or the stream ended early
  }
}

std::string_view content_type_for(std::string_view path) {
  struct Kind {
    std::string_view ext, type;
  };
  static constexpr Kind kinds[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".txt", "text/plain; charset=utf-8"},
  };
  auto slash = path.rfind('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    auto ext = name.substr(dot);
    for (const auto& k : kinds)
      if (k.ext == ext) return k.type;
  }
  return "application/octet-stream";
}

}  // namespace tarsel
