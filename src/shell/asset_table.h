#pragma once
// The front end carried inside the program: every file of its build output
// as one brotli stream, keyed by its path with a leading "/".
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarsel {

struct AssetEntry {
  std::string_view path;  // "/index.html", "/assets/index-1a2b.js"
  const unsigned char* data;
  std::size_t size;
};

class AssetTable {
 public:
  AssetTable(std::span<const AssetEntry> entries, std::span<const std::string_view> script_hashes);

  // The entry stored under exactly this path (case-sensitive), or nothing.
  const AssetEntry* find(std::string_view path) const;
  // The file's bytes, decompressed into a new buffer; nothing on a miss.
  std::optional<std::string> lookup(std::string_view path) const;

  std::span<const AssetEntry> entries() const { return entries_; }
  // One "'sha256-<base64>'" per script file of the table.
  std::span<const std::string_view> script_hashes() const { return hashes_; }

 private:
  std::span<const AssetEntry> entries_;
  std::span<const std::string_view> hashes_;
  std::unordered_map<std::string_view, const AssetEntry*> index_;
};

// Decompresses one brotli stream; nothing when the stream is damaged.
std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size);

// The Content-Type the scheme sends for a path, chosen by its extension.
std::string_view content_type_for(std::string_view path);

// The table built from the front end's build output (generated at build time).
const AssetTable& embedded_assets();

}  // namespace tarsel
