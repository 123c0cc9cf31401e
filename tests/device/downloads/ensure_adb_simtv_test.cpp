// End to end: ensure_adb fetches and unpacks an "adb" (a wrapper around
// Debian's adb) from the local HTTPS server, and the device commands then
// reach a simulated TV through it.
#include <gtest/gtest.h>

#include "device/downloads/https_test_server.h"
#include "device/platform_tools/platform_tools.h"
#include "simtv/sim_fleet.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

using namespace tarsel::testing;

TEST(EnsureAdbEndToEnd, UnpackedAdbListsTheSimulatedTv) {
  AdbServerEnv adb_server;
  const std::string host = unique_loopback_host();
  Json tv = {{"address", host + ":5555"}};
  SimFleet fleet(Json{{"tvs", Json::array({tv})}});

  TempDir work;
  HttpsTestServer server(work.path());
  const std::string wrapper = "#!/bin/sh\nexec " + system_adb().string() + " \"$@\"\n";
  write_zip(work.path() / "tools.zip", {{"platform-tools/adb", wrapper}});
  const std::string zip = read_file(work.path() / "tools.zip");
  server.put("tools.zip", zip);

  TestApp app;
  EXPECT_EQ(app.call("device_list").error_text(), "adb not ready");
  DownloadOptions opt;
  opt.ca_file = server.ca_file();
  ensure_platform_tools(
      app.state, app.folders,
      PlatformToolsSource{server.url("files/tools.zip"), sha256_hex(zip), zip.size(), {"platform-tools/adb"}}, opt);
  EXPECT_EQ(read_file(app.folders.root() / "local" / "platform-tools" / "adb"), wrapper);

  Answer connect = app.call("device_connect", {{"ip", host}, {"port", 5555}});
  ASSERT_TRUE(connect.ok) << connect.value;
  Answer list = app.call("device_list");
  ASSERT_TRUE(list.ok) << list.value;
  ASSERT_EQ(list.value.size(), 1u) << list.value;
  EXPECT_EQ(list.value[0]["serial"], host + ":5555");
  EXPECT_EQ(list.value[0]["state"], "device");
}

}  // namespace
}  // namespace tarsel
