#pragma once
#include <span>
#include <string_view>

#include "core/command_context.h"
#include "core/json.h"

namespace tarsel {

enum class CommandMode { Sync, Async };

// A command: reads its arguments from the context, does its work and returns
// the reply. It answers an error by throwing CommandError.
using CommandHandler = Json (*)(CommandContext&);

struct CommandEntry {
  std::string_view name;
  CommandMode mode;
  CommandHandler handler;
};

// The program's command table (src/commands/command_table.cpp).
std::span<const CommandEntry> command_table();

}  // namespace tarsel
