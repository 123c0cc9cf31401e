// tarsel-installer-demo: the program for the demo and the journeys, built from
// the product's sources. It differs in one thing: with TARSEL_DEMO_TLS set it
// trusts the demo server's certificate authority for 127.0.0.1 (the page's
// requests and the backend's downloads). The product binary has no such code.
#include "core/app_config.h"
#include "demo_commands.h"
#include "demo_trust.h"
#include "shell/asset_table.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  static const tarsel::demo::DemoTrust trust = tarsel::demo::DemoTrust::from_environment();
  tarsel::ShellExtras extras;
  extras.commands = tarsel::demo::demo_command_table(trust);
  extras.on_web_context = [](WebKitWebContext* context) { trust.allow_in(context); };
  tarsel::run_application(argc, argv, tarsel::build_app_config, tarsel::embedded_assets(), extras);
}
