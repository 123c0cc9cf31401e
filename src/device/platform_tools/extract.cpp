#include "device/platform_tools/extract.h"

#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/os_error_message.h"

namespace tarsel {

namespace {

// No adb build comes near this; an entry that inflates past it is refused
// before it fills the disk.
constexpr std::uint64_t kMaxEntryBytes = 64ull << 20;

std::string zip_text(zip_error_t* ze) {
  if (zip_error_code_zip(ze) == ZIP_ER_CRC) return "Invalid checksum";
  return zip_error_strerror(ze);
}

std::string zip_code_text(int code) {
  zip_error_t ze;
  zip_error_init_with_code(&ze, code);
  std::string text = zip_text(&ze);
  zip_error_fini(&ze);
  return text;
}

// Copies one entry to folder / its last component, through a temporary file
// of its own that is renamed into place only once the whole entry was read
// and its CRC-32 matched.
Result<void> unpack_entry(zip_t* za, const std::string& name, const std::filesystem::path& folder) {
  zip_int64_t index = zip_name_locate(za, name.c_str(), 0);
  if (index < 0) return failure(zip_text(zip_get_error(za)));
  const std::string too_large = name + " inflates beyond 64 MiB";
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
      st.size > kMaxEntryBytes)
    return failure(too_large);
  zip_file_t* zf = zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0);
  if (!zf) return failure(zip_text(zip_get_error(za)));

  const std::string leaf = name.substr(name.rfind('/') + 1);
  const std::filesystem::path target = folder / leaf;
  TemporaryFile part;
  try {
    part = create_unique_file(folder, leaf + ".part.");
  } catch (const std::system_error& e) {
    zip_fclose(zf);
    return failure(e.code().message());
  }

  std::optional<std::string> problem;
  std::vector<char> buf(64 * 1024);
  std::uint64_t total = 0;
  for (;;) {
    zip_int64_t n = zip_fread(zf, buf.data(), buf.size());
    if (n < 0) {
      problem = zip_text(zip_file_get_error(zf));
      break;
    }
    if (n == 0) break;
    // The recorded size may lie: count what actually comes out.
    total += static_cast<std::uint64_t>(n);
    if (total > kMaxEntryBytes) {
      problem = too_large;
      break;
    }
    try {
      write_all(part.fd.get(), std::string_view(buf.data(), static_cast<std::size_t>(n)));
    } catch (const std::system_error& e) {
      problem = e.code().message();
      break;
    }
  }
  zip_fclose(zf);
  if (part.fd.reset() != 0 && !problem) problem = os_error_message(errno);
  if (!problem) {
    try {
      set_file_mode(part.path, 0755);
    } catch (const std::system_error& e) {
      problem = e.code().message();
    }
  }
  if (!problem) {
    std::error_code ec;
    std::filesystem::rename(part.path, target, ec);
    if (ec) problem = ec.message();
  }
  if (problem) {
    std::error_code ignored;
    std::filesystem::remove(part.path, ignored);
    return failure(*problem);
  }
  return {};
}

}  // namespace

ExtractResult extract_platform_tools_adb(const std::filesystem::path& archive, const std::filesystem::path& folder,
                                         const std::vector<std::string>& entries) {
  std::optional<std::string> error;
  UniqueFd fd;
  try {
    fd = open_for_reading(archive);
  } catch (const std::system_error& e) {
    error = e.code().message();
  }
  if (fd) {
    int code = 0;
    zip_t* za = zip_fdopen(fd.get(), 0, &code);  // owns the descriptor on success
    if (!za) {
      error = zip_code_text(code);
    } else {
      fd.release();
      for (const auto& name : entries) {
        if (auto unpacked = unpack_entry(za, name, folder); !unpacked) {
          error = unpacked.reason();
          break;
        }
      }
      zip_discard(za);
    }
  }
  std::error_code ignored;
  std::filesystem::remove(archive, ignored);
  if (error) return failure(*error);
  return folder / "adb";
}

}  // namespace tarsel
