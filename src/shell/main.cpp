// tarsel-installer: the desktop application.
#include "core/app_config.h"
#include "shell/asset_table.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  tarsel::run_application(argc, argv, tarsel::build_app_config, tarsel::embedded_assets());
}
