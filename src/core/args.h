#pragma once
// Argument readers. Each reads one key of the invocation's JSON object and
// converts it; any failure throws CommandError with the text
//   invalid args `KEY` for command `CMD`: REASON
// Commands read their arguments in parameter order before any work, so the
// first failure is the one reported. Keys a command does not read are ignored.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_context.h"
#include "core/json.h"

namespace tarsel {

// The raw value under `key`; throws the missing-key error.
const Json& command_arg_lookup(const CommandContext& ctx, std::string_view key);
// The raw value, or nullptr when missing or null.
const Json* command_arg_optional(const CommandContext& ctx, std::string_view key);

std::string command_arg_string(const CommandContext& ctx, std::string_view key);
std::optional<std::string> command_arg_opt_string(const CommandContext& ctx, std::string_view key);
bool command_arg_bool(const CommandContext& ctx, std::string_view key);
std::uint64_t command_arg_u64(const CommandContext& ctx, std::string_view key);
std::optional<std::uint64_t> command_arg_opt_u64(const CommandContext& ctx, std::string_view key);
std::uint64_t command_arg_usize(const CommandContext& ctx, std::string_view key);
std::uint32_t command_arg_u32(const CommandContext& ctx, std::string_view key);
std::uint16_t command_arg_u16(const CommandContext& ctx, std::string_view key);
std::optional<std::uint16_t> command_arg_opt_u16(const CommandContext& ctx, std::string_view key);
std::filesystem::path command_arg_path(const CommandContext& ctx, std::string_view key);
std::vector<std::string> command_arg_string_list(const CommandContext& ctx, std::string_view key);
// An optional list: missing or null gives none.
std::optional<std::vector<std::string>> command_arg_opt_string_list(const CommandContext& ctx, std::string_view key);

// A named choice: "name" or {"name": null}, where name is one of `names`.
// Returns the index of the name in `names`.
std::size_t command_arg_choice(const CommandContext& ctx, std::string_view key,
                               std::span<const std::string_view> names);

// The error for `key`, with `reason`, as every reader words it. Commands that
// read structured arguments themselves (job lists, tagged actions) use it.
[[noreturn]] void throw_invalid_arg(const CommandContext& ctx, std::string_view key, const std::string& reason);

// serde-style descriptions, for readers of structured arguments.
std::string describe_unexpected(const Json& v);  // e.g. string "x", integer `-1`, map
std::string invalid_type(const Json& v, std::string_view expected);
std::string invalid_value(const Json& v, std::string_view expected);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);

}  // namespace tarsel
