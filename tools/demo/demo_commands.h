#pragma once
// The command table of the demo executable: the product's table with
// apk_fetch verifying downloads from 127.0.0.1 against the demo CA.
#include <span>

#include "core/command_table.h"
#include "demo_trust.h"

namespace tarsel::demo {

// `trust` must outlive every command.
std::span<const CommandEntry> demo_command_table(const DemoTrust& trust);

}  // namespace tarsel::demo
