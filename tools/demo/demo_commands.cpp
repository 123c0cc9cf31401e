#include "demo_commands.h"

#include <vector>

#include "device/downloads/apk_fetch.h"

namespace tarsel::demo {

namespace {

const DemoTrust* g_trust = nullptr;

Json demo_apk_fetch(CommandContext& ctx) {
  DownloadOptions options;
  const Json& url = ctx.args().contains("url") ? ctx.args()["url"] : Json();
  if (g_trust && url.is_string()) options.ca_file = g_trust->ca_for(url.get<std::string>());
  return apk_fetch_with(ctx, options);
}

}  // namespace

std::span<const CommandEntry> demo_command_table(const DemoTrust& trust) {
  g_trust = &trust;
  static const std::vector<CommandEntry> table = [] {
    std::vector<CommandEntry> entries(command_table().begin(), command_table().end());
    for (auto& e : entries)
      if (e.name == "apk_fetch") e.handler = &demo_apk_fetch;
    return entries;
  }();
  return table;
}

}  // namespace tarsel::demo
