#include "provisioning/launcher/launcher_app.h"

#include "core/decimal.h"
#include "core/text_lines.h"
#include "provisioning/launcher/launcher_constants.h"
#include "provisioning/launcher/launcher_records.h"
#include "provisioning/tv_text.h"

namespace tarsel {
namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Segments separated by ".", each non-empty and matching first/rest.
template <typename First>
bool dotted_segments(std::string_view s, First first_ok, std::size_t* count) {
  std::size_t n = 0;
  while (true) {
    auto dot = s.find('.');
    auto seg = s.substr(0, dot);
    if (seg.empty() || !first_ok(seg[0])) return false;
    for (char c : seg.substr(1))
      if (!ascii_letter(c) && !ascii_digit(c) && c != '_') return false;
    ++n;
    if (dot == std::string_view::npos) break;
    s.remove_prefix(dot + 1);
  }
  if (count) *count = n;
  return true;
}

// The install's own words and the version code read back, as one detail.
std::string install_text(std::string_view out, std::optional<std::uint64_t> code) {
  std::optional<std::string> read_back;
  if (code) read_back = "versionCode=" + std::to_string(*code);
  return tvtext::join_detail_parts(std::string(tvtext::trim(out)), read_back).value_or("");
}

ActionOutcome with_detail(ActionOutcome o, std::string_view text) {
  return action_outcome_with_detail(std::move(o), text);
}

}  // namespace

void command_report_noop(std::string_view) {}

Json serialize_installed_app_version(const InstalledAppVersion& v) {
  Json j = Json::object();
  j["versionName"] = or_null(v.version_name);
  j["versionCode"] = v.version_code;
  return j;
}

bool is_valid_package_name(std::string_view text) {
  if (text.size() >= 256) return false;
  std::size_t n = 0;
  return dotted_segments(text, ascii_letter, &n) && n >= 2;
}

bool is_valid_component(std::string_view text) {
  auto slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  auto pkg = text.substr(0, slash);
  auto rest = text.substr(slash + 1);
  if (rest.empty()) return false;
  if (rest[0] == '.') {
    rest.remove_prefix(1);
    if (rest.empty()) return false;
  }
  if (!is_valid_package_name(pkg)) return false;
  return dotted_segments(
      rest, [](char c) { return ascii_letter(c) || c == '_'; }, nullptr);
}

std::string_view component_package(std::string_view component) { return component.substr(0, component.find('/')); }

std::optional<InstalledAppVersion> parse_installed_app_version(std::string_view listing) {
  const std::string marker = "Package [" + std::string(launcher::kPackage) + "]";
  auto lines = split_lines(listing);
  std::size_t i = 0;
  while (i < lines.size() && !tvtext::contains(lines[i], marker)) ++i;
  if (i == lines.size()) return std::nullopt;
  std::optional<std::uint64_t> code;
  std::optional<std::string> name;
  for (++i; i < lines.size(); ++i) {
    auto line = tvtext::trim(lines[i]);
    if (line.starts_with("Package [")) break;
    if (!code && line.starts_with("versionCode=") && line.size() > 12) {
      auto rest = line.substr(12);
      std::size_t b = rest.find_first_not_of(" \t");
      if (b != std::string_view::npos) {
        rest.remove_prefix(b);
        code = parse_u64(rest.substr(0, rest.find_first_of(" \t\r\n\v\f")));
      }
    }
    if (!name && line.starts_with("versionName=")) {
      auto v = tvtext::trim(line.substr(12));
      if (!v.empty()) name = std::string(v);
    }
  }
  if (!code) return std::nullopt;
  return InstalledAppVersion{name, *code};
}

std::optional<std::string> parse_device_owner_admin(std::string_view listing) {
  std::size_t start = 0;
  while (start <= listing.size()) {
    auto nl = listing.find('\n', start);
    auto line = listing.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (tvtext::contains(line, "DeviceOwner") && tvtext::contains(line, "admin=")) {
      auto rest = line.substr(line.find("admin=") + 6);
      rest = rest.substr(0, rest.find("admin="));
      rest = rest.substr(0, rest.find(','));
      return std::string(rest);
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return std::nullopt;
}

bool launcher_is_device_owner(AdbBackend& adb, const std::string& serial) {
  auto admin = parse_device_owner_admin(adb.adb_shell_auto(serial, std::string(launcher::kOwnerListing)));
  return admin && component_package(*admin) == launcher::kPackage;
}

std::string set_home_activity(AdbBackend& adb, const std::string& serial, std::string_view component) {
  if (!is_valid_component(component)) throw_adb(AdbError::io("invalid component"));
  std::string out = adb.adb_shell_auto(serial, std::string(launcher::kSetHomePrefix) + std::string(component));
  if (tvtext::contains(out, "Success")) return out;
  auto sdk = parse_u32(adb.adb_getprop(serial, "ro.build.version.sdk"));
  if (sdk && *sdk >= 29)
    return adb.adb_shell_auto(serial,
                              std::string(launcher::kAddHomeRolePrefix) + std::string(component_package(component)));
  return out;
}

InstallStepResult install_launcher_apk(AdbBackend& adb, const std::string& serial, const std::filesystem::path& apk,
                                       bool allow_downgrade, std::optional<std::uint64_t> expected,
                                       const CommandReporter& report) {
  report("install");
  std::optional<std::string> out;
  std::optional<AdbFailure> install_error;
  try {
    out = adb.adb_install(serial, apk, allow_downgrade);
  } catch (const AdbFailure& f) {
    install_error = f;
  }
  report("dumpsys package");
  std::optional<std::uint64_t> read_back;
  try {
    if (auto v = parse_installed_app_version(adb.adb_shell_auto(serial, std::string(launcher::kPackageListing))))
      read_back = v->version_code;
  } catch (const AdbFailure&) {
  }
  bool matches = expected && read_back && *expected == *read_back;
  if (install_error) {
    if (!matches) throw *install_error;
    return {OutcomeStatus::ok, std::nullopt, install_text(adb_error_display(install_error->error()), expected)};
  }
  InstallStepResult r;
  r.text = install_text(*out, read_back);
  if (tvtext::has_success_line(*out)) return r;
  if (tvtext::contains(*out, "Failure") || tvtext::contains(*out, "Error")) {
    r.status = OutcomeStatus::fail;
    r.code = tvtext::contains(*out, "INSUFFICIENT_STORAGE") ? "insufficient_storage"
             : tvtext::contains(*out, "VERSION_DOWNGRADE")  ? "version_downgrade"
                                                            : "install_failed";
    return r;
  }
  if (matches) return r;
  r.status = OutcomeStatus::fail;
  r.code = "install_failed";
  return r;
}

ActionOutcome install_action(AdbBackend& adb, const std::string& serial, const std::filesystem::path& apk,
                             std::uint64_t apk_version_code) {
  try {
    auto installed = parse_installed_app_version(adb.adb_shell_auto(serial, std::string(launcher::kPackageListing)));
    bool downgrade = installed && installed->version_code > apk_version_code;
    auto step = install_launcher_apk(adb, serial, apk, downgrade, apk_version_code, command_report_noop);
    if (step.status == OutcomeStatus::ok) return action_outcome_ok(serial);
    return with_detail(action_outcome_fail(serial, step.code.value_or("install_failed")), step.text);
  } catch (const AdbFailure& f) {
    return action_outcome_from_adb_error(serial, f.error());
  }
}

ActionOutcome uninstall_action(AdbBackend& adb, const std::string& serial, const std::filesystem::path& records_path) {
  try {
    if (launcher_is_device_owner(adb, serial)) {
      adb.adb_shell_auto(serial, std::string(launcher::kClearOwnerBroadcast));
      if (launcher_is_device_owner(adb, serial)) adb.adb_shell_auto(serial, std::string(launcher::kRemoveAdmin));
      if (launcher_is_device_owner(adb, serial)) return action_outcome_fail(serial, "device_owner_locked");
    }
    std::string key = launcher_record_key(adb, serial);
    std::string out = adb.adb_uninstall(serial, std::string(launcher::kPackage));
    if (tvtext::has_success_line(out)) {
      if (auto rec = lookup_launcher_record(records_path, key)) {
        try {
          set_home_activity(adb, serial, rec->previous);
          try {
            remove_launcher_record(records_path, key);
          } catch (const std::exception&) {
            // The app is gone; a record that could not be dropped is harmless.
          }
        } catch (const AdbFailure&) {
          // The restore failed; the record stays for a later attempt.
        }
      }
      return action_outcome_ok(serial);
    }
    std::string_view code = tvtext::contains(out, "DELETE_FAILED_DEVICE_POLICY_MANAGER") ? "device_owner_locked"
                            : (tvtext::contains(out, "DELETE_FAILED_INTERNAL_ERROR") ||
                               tvtext::contains(out, "Unknown package") || tvtext::contains(out, "not installed"))
                                ? "not_installed"
                                : "uninstall_failed";
    return with_detail(action_outcome_fail(serial, code), out);
  } catch (const AdbFailure& f) {
    return action_outcome_from_adb_error(serial, f.error());
  }
}

}  // namespace tarsel
