#include "core/args.h"

#include <limits>

#include "core/command_error.h"

namespace tarsel {

namespace {

std::string format_float(double d) {
  Json j = d;
  std::string s = j.dump();
  if (s.find_first_of(".eE") == std::string::npos && s != "null") s += ".0";
  return s;
}

// Reads an unsigned integer bounded by `max`, with `expected` naming the type.
std::uint64_t read_unsigned(const CommandContext& ctx, std::string_view key, const Json& v, std::uint64_t max,
                            std::string_view expected) {
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n > max) throw_invalid_arg(ctx, key, invalid_value(v, expected));
    return n;
  }
  if (v.is_number_integer()) {  // negative
    if (v.get<std::int64_t>() >= 0) {
      auto n = static_cast<std::uint64_t>(v.get<std::int64_t>());
      if (n > max) throw_invalid_arg(ctx, key, invalid_value(v, expected));
      return n;
    }
    throw_invalid_arg(ctx, key, invalid_value(v, expected));
  }
  throw_invalid_arg(ctx, key, invalid_type(v, expected));
}

}  // namespace

[[noreturn]] void throw_invalid_arg(const CommandContext& ctx, std::string_view key, const std::string& reason) {
  throw CommandError("invalid args `" + std::string(key) + "` for command `" + ctx.command() + "`: " + reason);
}

std::string describe_unexpected(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + format_float(v.get<double>()) + "`";
    case Json::value_t::string: return "string " + Json(v.get<std::string>()).dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "unknown value";
  }
}

std::string invalid_type(const Json& v, std::string_view expected) {
  return "invalid type: " + describe_unexpected(v) + ", expected " + std::string(expected);
}

std::string invalid_value(const Json& v, std::string_view expected) {
  return "invalid value: " + describe_unexpected(v) + ", expected " + std::string(expected);
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string s = "unknown variant `" + std::string(name) + "`, expected ";
  if (names.size() == 1) return s + "`" + std::string(names[0]) + "`";
  if (names.size() == 2) return s + "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  s += "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) s += ", ";
    s += "`" + std::string(names[i]) + "`";
  }
  return s;
}

const Json& command_arg_lookup(const CommandContext& ctx, std::string_view key) {
  const Json& args = ctx.args();
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end()) return *it;
  }
  throw_invalid_arg(ctx, key, "command " + ctx.command() + " missing required key " + std::string(key));
}

const Json* command_arg_optional(const CommandContext& ctx, std::string_view key) {
  const Json& args = ctx.args();
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string command_arg_string(const CommandContext& ctx, std::string_view key) {
  const Json& v = command_arg_lookup(ctx, key);
  if (!v.is_string()) throw_invalid_arg(ctx, key, invalid_type(v, "a string"));
  return v.get<std::string>();
}

std::optional<std::string> command_arg_opt_string(const CommandContext& ctx, std::string_view key) {
  const Json* v = command_arg_optional(ctx, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw_invalid_arg(ctx, key, invalid_type(*v, "a string"));
  return v->get<std::string>();
}

bool command_arg_bool(const CommandContext& ctx, std::string_view key) {
  const Json& v = command_arg_lookup(ctx, key);
  if (!v.is_boolean()) throw_invalid_arg(ctx, key, invalid_type(v, "a boolean"));
  return v.get<bool>();
}

std::uint64_t command_arg_u64(const CommandContext& ctx, std::string_view key) {
  return read_unsigned(ctx, key, command_arg_lookup(ctx, key), std::numeric_limits<std::uint64_t>::max(), "u64");
}

std::optional<std::uint64_t> command_arg_opt_u64(const CommandContext& ctx, std::string_view key) {
  const Json* v = command_arg_optional(ctx, key);
  if (!v) return std::nullopt;
  return read_unsigned(ctx, key, *v, std::numeric_limits<std::uint64_t>::max(), "u64");
}

std::uint64_t command_arg_usize(const CommandContext& ctx, std::string_view key) {
  return read_unsigned(ctx, key, command_arg_lookup(ctx, key), std::numeric_limits<std::size_t>::max(), "usize");
}

std::uint32_t command_arg_u32(const CommandContext& ctx, std::string_view key) {
  return static_cast<std::uint32_t>(
      read_unsigned(ctx, key, command_arg_lookup(ctx, key), std::numeric_limits<std::uint32_t>::max(), "u32"));
}

std::uint16_t command_arg_u16(const CommandContext& ctx, std::string_view key) {
  return static_cast<std::uint16_t>(
      read_unsigned(ctx, key, command_arg_lookup(ctx, key), std::numeric_limits<std::uint16_t>::max(), "u16"));
}

std::optional<std::uint16_t> command_arg_opt_u16(const CommandContext& ctx, std::string_view key) {
  const Json* v = command_arg_optional(ctx, key);
  if (!v) return std::nullopt;
  return static_cast<std::uint16_t>(read_unsigned(ctx, key, *v, std::numeric_limits<std::uint16_t>::max(), "u16"));
}

std::filesystem::path command_arg_path(const CommandContext& ctx, std::string_view key) {
  const Json& v = command_arg_lookup(ctx, key);
  if (!v.is_string()) throw_invalid_arg(ctx, key, invalid_type(v, "path string"));
  return std::filesystem::path(v.get<std::string>());
}

static std::vector<std::string> read_string_list(const CommandContext& ctx, std::string_view key, const Json& v) {
  if (!v.is_array()) throw_invalid_arg(ctx, key, invalid_type(v, "a sequence"));
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const Json& item : v) {
    if (!item.is_string()) throw_invalid_arg(ctx, key, invalid_type(item, "a string"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::vector<std::string> command_arg_string_list(const CommandContext& ctx, std::string_view key) {
  return read_string_list(ctx, key, command_arg_lookup(ctx, key));
}

std::optional<std::vector<std::string>> command_arg_opt_string_list(const CommandContext& ctx, std::string_view key) {
  const Json* v = command_arg_optional(ctx, key);
  if (!v) return std::nullopt;
  return read_string_list(ctx, key, *v);
}

std::size_t command_arg_choice(const CommandContext& ctx, std::string_view key,
                               std::span<const std::string_view> names) {
  const Json& v = command_arg_lookup(ctx, key);
  std::string name;
  if (v.is_string()) {
    name = v.get<std::string>();
  } else if (v.is_object()) {
    if (v.size() != 1) throw_invalid_arg(ctx, key, invalid_value(v, "map with a single key"));
    auto it = v.begin();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] != it.key()) continue;
      if (!it.value().is_null()) throw_invalid_arg(ctx, key, invalid_type(it.value(), "unit variant"));
      return i;
    }
    throw_invalid_arg(ctx, key, unknown_variant(it.key(), names));
  } else {
    throw_invalid_arg(ctx, key, invalid_type(v, "string or map"));
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return i;
  throw_invalid_arg(ctx, key, unknown_variant(name, names));
}

}  // namespace tarsel
