// Build-time tool: packs every file of a folder into a C++ source holding one
// brotli stream per file, plus the "'sha256-...'" hash of every script file.
//
//   tarsel-asset-gen DIST_DIR OUTPUT.cpp FUNCTION_NAME
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string compress(const std::string& bytes) {
  std::size_t out_size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (out_size == 0) out_size = bytes.size() + 1024;
  std::string out(out_size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, 22, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("brotli compression failed");
  out.resize(out_size);
  return out;
}

std::string sha256_hash_source(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr))
    throw std::runtime_error("sha256 failed");
  unsigned char b64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  int n = EVP_EncodeBlock(b64, digest, static_cast<int>(len));
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'";
}

bool is_script(const fs::path& p) {
  auto ext = p.extension().string();
  return ext == ".js" || ext == ".mjs";
}

// A path as a C++ string literal; build output names are plain, but escape anyway.
std::string literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: tarsel-asset-gen DIST_DIR OUTPUT.cpp FUNCTION_NAME\n";
    return 2;
  }
  try {
    fs::path dist = argv[1];
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dist))
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), dist));
    std::sort(files.begin(), files.end());
    if (files.empty()) throw std::runtime_error("no files in " + dist.string());

    std::ostringstream src;
    src << "// Generated from " << dist.generic_string() << "; do not edit.\n"
        << "#include \"shell/asset_table.h\"\n\nnamespace {\n\n";
    std::vector<std::string> hashes;
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::string bytes = read_file(dist / files[i]);
      std::string packed = compress(bytes);
      if (is_script(files[i])) hashes.push_back(sha256_hash_source(bytes));
      src << "alignas(16) const unsigned char a" << i << "[] = {";
      for (std::size_t j = 0; j < packed.size(); ++j) {
        if (j % 24 == 0) src << "\n";
        src << static_cast<unsigned>(static_cast<unsigned char>(packed[j])) << ",";
      }
      src << "\n};\n";
    }
    src << "\nconst tarsel::AssetEntry entries[] = {\n";
    for (std::size_t i = 0; i < files.size(); ++i)
      src << "    {" << literal("/" + files[i].generic_string()) << ", a" << i << ", sizeof a" << i << "},\n";
    src << "};\n\n";
    if (!hashes.empty()) {
      src << "const std::string_view hashes[] = {\n";
      for (const auto& h : hashes) src << "    " << literal(h) << ",\n";
      src << "};\n";
    }
    src << "\n}  // namespace\n\nnamespace tarsel {\n\nconst AssetTable& " << argv[3] << "() {\n"
        << "  static const AssetTable table(entries, "
        << (hashes.empty() ? "std::span<const std::string_view>()" : "hashes") << ");\n"
        << "  return table;\n}\n\n}  // namespace tarsel\n";

    fs::path out = argv[2];
    fs::path tmp = out;
    tmp += ".tmp";
    {
      std::ofstream o(tmp, std::ios::binary);
      o << src.str();
      if (!o) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, out);
  } catch (const std::exception& e) {
    std::cerr << "tarsel-asset-gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
