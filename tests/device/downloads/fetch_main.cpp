// One download, or one ensure_adb, in a process of its own, for the tests of
// two program instances at once. Prints the result on one line: the final
// path (or "ok"), else "error: " and the failure text.
//   tarsel_download_fetch fetch URL SHA256 SIZE FOLDER CA_FILE
//   tarsel_download_fetch ensure-adb URL SHA256 SIZE LOCAL_DATA_DIR CA_FILE
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_state.h"
#include "core/command_error.h"
#include "device/downloads/apk_error.h"
#include "device/downloads/verified_download.h"
#include "device/platform_tools/platform_tools.h"

namespace {

using namespace tarsel;

class LocalDataOnly final : public Folders {
 public:
  explicit LocalDataOnly(std::filesystem::path p) : p_(std::move(p)) {}
  std::optional<std::filesystem::path> data_dir() const override { return p_; }
  std::optional<std::filesystem::path> local_data_dir() const override { return p_; }
  std::optional<std::filesystem::path> cache_dir() const override { return p_; }
  std::optional<std::filesystem::path> download_dir() const override { return p_; }

 private:
  std::filesystem::path p_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s fetch|ensure-adb URL SHA256 SIZE FOLDER CA_FILE\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1], url = argv[2], sha = argv[3];
  const std::uint64_t size = std::stoull(argv[4]);
  const std::filesystem::path folder = argv[5];
  DownloadOptions opt;
  opt.ca_file = argv[6];
  try {
    if (mode == "fetch") {
      std::printf("%s\n", download_verified_file(url, sha, folder, size, opt).c_str());
    } else {
      AppState state;
      ensure_platform_tools(state, LocalDataOnly(folder), PlatformToolsSource{url, sha, size, {"platform-tools/adb"}},
                            opt);
      std::printf("ok\n");
    }
    return 0;
  } catch (const ApkFailure& f) {
    std::printf("error: %s\n", f.what());
  } catch (const CommandError& e) {
    std::printf("error: %s\n", e.text().c_str());
  }
  return 1;
}
