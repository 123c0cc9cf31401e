#pragma once
// The answer of a command whose code has not landed yet.
#include "core/command_context.h"
#include "core/command_error.h"

namespace tarsel::commands {

[[noreturn]] inline void not_implemented(const CommandContext& ctx) {
  throw CommandError("not implemented yet: " + ctx.command());
}

}  // namespace tarsel::commands
