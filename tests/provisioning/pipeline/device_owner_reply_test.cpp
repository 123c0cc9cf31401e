// The device-owner step's reading of "dpm set-device-owner", over the
// answers of several Android versions and the wordings the table names.
#include <gtest/gtest.h>

#include "provisioning/fixtures.h"
#include "provisioning/pipeline/device_owner_reply.h"

namespace tarsel {
namespace {

TEST(DeviceOwnerReply, AnswersOfSeveralAndroidVersions) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"set_owner_android7_success_crlf.txt", std::nullopt},  {"set_owner_android14_success.txt", std::nullopt},
      {"set_owner_android8_other_owner.txt", "other_owner"},  {"set_owner_android11_other_owner.txt", "other_owner"},
      {"set_owner_android13_other_owner.txt", "other_owner"}, {"set_owner_android9_accounts.txt", "accounts_present"},
      {"set_owner_android13_users.txt", "users_present"},
  };
  for (const auto& [file, code] : cases) EXPECT_EQ(device_owner_refusal(fixture(file)), code) << file;
}

TEST(DeviceOwnerReply, TableRowsInOrder) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"SUCCESS", std::nullopt},
      // The first row that matches decides.
      {"Success, although there are already some accounts", std::nullopt},
      {"there are already some accounts on the device; device owner is already set", "accounts_present"},
      {"Error: accounts on the device", "accounts_present"},
      {"already some users", "users_present"},
      {"several users; device owner (a/.B) is already set", "users_present"},
      {"Device Owner Is Already Set", "other_owner"},
      {"device owner (com.x/.Admin) is already set.", "other_owner"},
      {"device owner\t( com.x/.Admin )  is already set", "other_owner"},
      {"the TV already has a device owner", "other_owner"},
      {"device owner (com.x/.Admin) was already set", "unknown"},
      {"device owner (unclosed is already set", "unknown"},
      {"Error: device is already provisioned", "already_provisioned"},
      {"the device is already set up", "already_provisioned"},
      {"", "unknown"},
      {"/system/bin/sh: dpm: not found", "unknown"},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(device_owner_refusal(text), code) << text;
}

}  // namespace
}  // namespace tarsel
