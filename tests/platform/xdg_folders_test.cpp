#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/app_folders.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and restores them afterwards.
class EnvGuard {
 public:
  void set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvGuard() {
    for (auto& [k, v] : saved_) {
      if (v)
        setenv(k.c_str(), v->c_str(), 1);
      else
        unsetenv(k.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(XdgFolders, DefaultsAndOverrides) {
  testing::TempDir home;
  EnvGuard env;
  env.set("HOME", home.path().c_str());
  env.set("XDG_DATA_HOME", nullptr);
  env.set("XDG_CACHE_HOME", nullptr);
  env.set("XDG_CONFIG_HOME", nullptr);
  // The application's folders: the platform's, named after its identifier.
  const Folders& f = app_folders();
  const std::string id = "dev.morvane.tarselinstaller";
  EXPECT_EQ(*f.data_dir(), home.path() / ".local/share" / id);
  EXPECT_EQ(*f.local_data_dir(), *f.data_dir());
  EXPECT_EQ(*f.cache_dir(), home.path() / ".cache" / id);
  EXPECT_EQ(*f.download_dir(), home.path() / "Downloads");

  env.set("XDG_DATA_HOME", "/srv/data");
  env.set("XDG_CACHE_HOME", "relative/ignored");
  EXPECT_EQ(*f.data_dir(), fs::path("/srv/data") / id);
  EXPECT_EQ(*f.cache_dir(), home.path() / ".cache" / id);

  fs::create_directories(home.path() / ".config");
  std::ofstream(home.path() / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                        << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                        << "XDG_DOWNLOAD_DIR=\"$HOME/Unduhan\"\n";
  EXPECT_EQ(*f.download_dir(), home.path() / "Unduhan");
}

}  // namespace
}  // namespace tarsel
