#pragma once
// Provisioning one TV: the given steps in order, one record per step.
#include <functional>
#include <string_view>
#include <vector>

#include "device/adb/adb_backend.h"
#include "provisioning/pipeline/provision_types.h"

namespace tarsel {

// 0: full provisioning; 1: the device-owner retry (a failed device-owner step stops the run).
enum class ProvisionMode : std::uint8_t { full = 0, retry = 1 };

using StepCallback = std::function<void(const StepRecord&)>;
using CommandCallback = std::function<void(StepId, std::string_view)>;

inline constexpr std::size_t kStepDetailMaxChars = 500;

// Six of A-H, J-N, P-Z, 2-9.
bool is_valid_activation_code(std::string_view code);
// 16 to 64 of ASCII letters, digits and "-".
bool is_valid_install_id(std::string_view id);
// The launch command, with the activation extras only when both values pass their forms.
std::string build_launch_command(const std::optional<std::string>& code, const std::optional<std::string>& install_id);

// Never throws an adb failure: every outcome ends in a record.
ProvisionResult run_provisioning(AdbBackend& adb, const ProvisionJob& job, const std::vector<StepId>& steps,
                                 ProvisionMode mode, const StepCallback& on_step, const CommandCallback& on_command);

}  // namespace tarsel
