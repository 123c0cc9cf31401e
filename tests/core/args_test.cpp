#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "core/args.h"
#include "core/command_error.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

std::string read_error(const Json& args, const std::function<void(const CommandContext&)>& read) {
  CommandContext ctx("some_command", args, "main", AppHandle{});
  try {
    read(ctx);
  } catch (const CommandError& e) {
    return e.text();
  }
  return "";
}

TEST(ArgumentReaders, ErrorTexts) {
  const std::string pre = "invalid args `k` for command `some_command`: ";
  struct Case {
    const char* args;
    std::function<void(const CommandContext&)> read;
    std::string reason;  // empty: reads fine
  };
  auto u64 = [](const CommandContext& c) { command_arg_u64(c, "k"); };
  auto str = [](const CommandContext& c) { command_arg_string(c, "k"); };
  auto opt_str = [](const CommandContext& c) { command_arg_opt_string(c, "k"); };
  auto boolean = [](const CommandContext& c) { command_arg_bool(c, "k"); };
  auto u16 = [](const CommandContext& c) { command_arg_u16(c, "k"); };
  auto list = [](const CommandContext& c) { command_arg_string_list(c, "k"); };
  auto path = [](const CommandContext& c) { command_arg_path(c, "k"); };
  const Case cases[] = {
      {R"({})", u64, "command some_command missing required key k"},
      {R"({"k":"5"})", u64, R"(invalid type: string "5", expected u64)"},
      {R"({"k":-1})", u64, "invalid value: integer `-1`, expected u64"},
      {R"({"k":1.5})", u64, "invalid type: floating point `1.5`, expected u64"},
      {R"({"k":null})", u64, "invalid type: null, expected u64"},
      {R"({"k":18446744073709551615})", u64, ""},
      {R"({"k":70000})", u16, "invalid value: integer `70000`, expected u16"},
      {R"({"k":5555, "extra": [1]})", u16, ""},
      {R"({"k":true})", str, "invalid type: boolean `true`, expected a string"},
      {R"({"k":""})", str, ""},
      {R"({"k":{}})", str, "invalid type: map, expected a string"},
      {R"({"k":null})", opt_str, ""},
      {R"({})", opt_str, ""},
      {R"({"k":[]})", opt_str, "invalid type: sequence, expected a string"},
      {R"({"k":1})", boolean, "invalid type: integer `1`, expected a boolean"},
      {R"({"k":["a",2]})", list, "invalid type: integer `2`, expected a string"},
      {R"({"k":"a"})", list, R"(invalid type: string "a", expected a sequence)"},
      {R"({"k":3})", path, "invalid type: integer `3`, expected path string"},
  };
  for (const auto& c : cases) {
    std::string got = read_error(Json::parse(c.args), c.read);
    EXPECT_EQ(got, c.reason.empty() ? "" : pre + c.reason) << c.args;
  }
}

TEST(ArgumentReaders, NamedChoice) {
  constexpr std::array<std::string_view, 3> names = {"reboot", "open_app", "force_stop"};
  auto pick = [&](const char* args) -> std::string {
    CommandContext ctx("device_control", Json::parse(args), "main", AppHandle{});
    try {
      return std::to_string(command_arg_choice(ctx, "action", names));
    } catch (const CommandError& e) {
      return e.text();
    }
  };
  const std::string pre = "invalid args `action` for command `device_control`: ";
  EXPECT_EQ(pick(R"({"action":"open_app"})"), "1");
  EXPECT_EQ(pick(R"({"action":{"force_stop":null}})"), "2");
  EXPECT_EQ(pick(R"({"action":"jump"})"),
            pre + "unknown variant `jump`, expected one of `reboot`, `open_app`, `force_stop`");
  EXPECT_EQ(pick(R"({"action":{}})"), pre + "invalid value: map, expected map with a single key");
  EXPECT_EQ(pick(R"({"action":{"reboot":null,"open_app":null}})"),
            pre + "invalid value: map, expected map with a single key");
  EXPECT_EQ(pick(R"({"action":{"reboot":1}})"), pre + "invalid type: integer `1`, expected unit variant");
  EXPECT_EQ(pick(R"({"action":7})"), pre + "invalid type: integer `7`, expected string or map");
  constexpr std::array<std::string_view, 2> two = {"a", "b"};
  constexpr std::array<std::string_view, 1> one = {"a"};
  EXPECT_EQ(unknown_variant("x", two), "unknown variant `x`, expected `a` or `b`");
  EXPECT_EQ(unknown_variant("x", one), "unknown variant `x`, expected `a`");
}

TEST(ArgumentReaders, SecureSetWithoutValueNamesTheKey) {
  testing::TestApp app;
  EXPECT_EQ(app.call("secure_set", Json::object()).error_text(),
            "invalid args `value` for command `secure_set`: command secure_set missing required key value");
}

}  // namespace
}  // namespace tarsel
