#pragma once
#include <span>
#include <string>

#include "core/answer.h"
#include "core/command_context.h"
#include "core/command_table.h"
#include "core/json.h"

namespace tarsel {

// One call from the front end, as the shell hands it over.
struct Invocation {
  std::string command;
  Json args;
  std::string window;
  Responder responder;
};

class Dispatcher {
 public:
  explicit Dispatcher(AppHandle app, std::span<const CommandEntry> table = command_table());

  // Takes the call and returns true, or returns false (unanswered) when the
  // name is not in the table (the call is then left untouched). Sync commands have answered on return; async
  // commands run on the runtime and answer when they finish. Every taken
  // call is answered exactly once, also when the command throws.
  bool dispatch(Invocation&& inv);

  const CommandEntry* find(std::string_view name) const;

 private:
  AppHandle app_;
  std::span<const CommandEntry> table_;
  // The shortest and longest name in the table: anything outside is no
  // command without a look at the table.
  std::size_t min_name_ = 0, max_name_ = 0;
};

// Runs one command's handler and turns its outcome into an answer.
Answer run_command(const CommandEntry& entry, CommandContext& ctx);

// What the shell does with each call: the capability check, then dispatch;
// a refused or unknown name is answered with its text.
void handle_invocation(Dispatcher& dispatcher, Invocation inv, bool from_own_origin);

}  // namespace tarsel
