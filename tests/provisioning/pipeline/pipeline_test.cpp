// The seven-step pipeline against the scripted backend: one golden result
// per scenario, plus the tables of the stop rule and the launch extras.
#include <gtest/gtest.h>

#include <mutex>

#include "provisioning/pipeline/pipeline.h"
#include "provisioning/tv_scripts.h"

namespace tarsel {
namespace {

const std::vector<StepId> kAll = {StepId::props, StepId::precheck, StepId::install, StepId::device_owner,
                                  StepId::grant, StepId::launch,   StepId::verify};
const std::vector<StepId> kRetry = {StepId::precheck, StepId::device_owner, StepId::launch, StepId::verify};

struct PipelineRun {
  ProvisionResult result;
  std::vector<std::string> events;  // "progress step label" / "step id status"
  Json json() const {
    Json j = serialize_provision_result(result);
    for (auto& st : j["steps"]) st["duration_ms"] = 0;
    return j;
  }
  // id:status[:code] per step, in order.
  std::string summary() const {
    std::string out;
    for (const auto& r : result.steps) {
      out += (out.empty() ? "" : " ") + s(serialize_step_id(r.id)) + ":" + s(serialize_outcome_status(r.status));
      if (r.code) out += ":" + *r.code;
    }
    return out;
  }
};

PipelineRun run(ScriptedAdbBackend& tv, ProvisionJob job, const std::vector<StepId>& steps = kAll,
                ProvisionMode mode = ProvisionMode::full) {
  PipelineRun r;
  std::mutex mu;
  r.result = run_provisioning(
      tv, job, steps, mode,
      [&](const StepRecord& rec) {
        std::lock_guard l(mu);
        r.events.push_back("step " + s(serialize_step_id(rec.id)) + " " + s(serialize_outcome_status(rec.status)));
      },
      [&](StepId id, std::string_view label) {
        std::lock_guard l(mu);
        r.events.push_back("progress " + s(serialize_step_id(id)) + " " + s(label));
      });
  return r;
}

ProvisionJob job_for(const std::string& serial) {
  return ProvisionJob{serial, "r1", "101", "/cache/apk/x.apk", std::nullopt, std::nullopt, 120};
}

TEST(Pipeline, CleanTvProvisionsWithSevenOkSteps) {
  ScriptedAdbBackend tv;
  testing::script_clean_tv(tv, "TV1");
  PipelineRun r = run(tv, job_for("TV1"));
  EXPECT_EQ(
      r.json().dump(),
      R"({"serial":"TV1","props":{"serial":"HW-TV1","model":"Bravia 4K","manufacturer":"Sony","androidVersion":"11","sdk":30},"steps":[)"
      R"({"id":"props","status":"ok","detail":"Sony Bravia 4K · Android 11","duration_ms":0,"command":"getprop"},)"
      R"({"id":"precheck","status":"ok","duration_ms":0,"command":"dumpsys package"},)"
      R"({"id":"install","status":"ok","detail":"Performing Push Install\n/tmp/x.apk: 1 file pushed.\n\tpkg: /data/local/tmp/x.apk\nSuccess · versionCode=120","duration_ms":0,"command":"dumpsys package"},)"
      R"({"id":"device_owner","status":"ok","detail":"Success: Device owner set to package ComponentInfo{dev.morvane.iptv/dev.morvane.iptv.app.device.IptvDeviceAdminReceiver}\nActive admin set to component {dev.morvane.iptv/dev.morvane.iptv.app.device.IptvDeviceAdminReceiver}","duration_ms":0,"command":"dpm set-device-owner"},)"
      R"({"id":"grant","status":"ok","duration_ms":0,"command":"pm grant"},)"
      R"({"id":"launch","status":"ok","detail":"Starting: Intent { act=android.intent.action.MAIN cat=[android.intent.category.HOME] cmp=dev.morvane.iptv/.app.MainActivity }\nStatus: ok\nLaunchState: COLD\nActivity: dev.morvane.iptv/.app.MainActivity\nTotalTime: 812\nWaitTime: 815\nComplete","duration_ms":0,"command":"am start"},)"
      R"({"id":"verify","status":"ok","detail":"priority=0 preferredOrder=0 match=0x108000 specificIndex=-1 isDefault=true\ndev.morvane.iptv/.app.MainActivity","duration_ms":0,"command":"cmd package resolve-activity"}],"ok":true})");
  EXPECT_EQ(
      tv.shell_commands("TV1"),
      (std::vector<std::string>{"getprop ro.serialno", "getprop ro.product.model", "getprop ro.product.manufacturer",
                                "getprop ro.build.version.release", "getprop ro.build.version.sdk", s(L::kOwnerListing),
                                s(L::kUserListing), s(L::kAccountListing), s(L::kPackageListing), s(L::kPackageListing),
                                s(L::kAccountListing), s(L::kSetDeviceOwner), s(L::kGrantSecureSettings),
                                s(L::kForceStop), s(L::kLaunch), s(L::kResolveHome)}));
  ASSERT_EQ(tv.calls_of("install").size(), 1u);
  EXPECT_EQ(tv.calls_of("install")[0].detail, "/cache/apk/x.apk");  // never a downgrade
  EXPECT_TRUE(tv.unexpected().empty());
  EXPECT_EQ(r.events, (std::vector<std::string>{"progress props getprop",
                                                "step props ok",
                                                "progress precheck dpm list-owners",
                                                "progress precheck pm list users",
                                                "progress precheck dumpsys account",
                                                "progress precheck dumpsys package",
                                                "step precheck ok",
                                                "progress install install",
                                                "progress install dumpsys package",
                                                "step install ok",
                                                "progress device_owner dumpsys account",
                                                "progress device_owner dpm set-device-owner",
                                                "step device_owner ok",
                                                "progress grant pm grant",
                                                "step grant ok",
                                                "progress launch am force-stop",
                                                "progress launch am start",
                                                "step launch ok",
                                                "progress verify cmd package resolve-activity",
                                                "step verify ok"}));
}

TEST(Pipeline, AlreadyOwnerSendsNoOwnerCommands) {
  ScriptedAdbBackend tv;
  testing::script_clean_tv(tv, "TV1");
  tv.on_shell_for("TV1", s(L::kOwnerListing), testing::kOwnersLauncher);
  tv.on_shell_for("TV1", s(L::kAccountListing), testing::kAccountsGoogle);
  PipelineRun r = run(tv, job_for("TV1"));
  EXPECT_EQ(r.summary(), "props:ok precheck:ok install:ok device_owner:ok grant:ok launch:ok verify:ok");
  auto pre = serialize_step_record(r.result.steps[1]);
  EXPECT_EQ(pre["detail"],
            "accounts 1 (com.google): factory reset the TV and set it up as a basic TV (no Google sign-in)");
  auto owner = serialize_step_record(r.result.steps[3]);
  EXPECT_EQ(owner["detail"], "already device owner");
  EXPECT_FALSE(owner.contains("command"));
  auto cmds = tv.shell_commands("TV1");
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), s(L::kAccountListing)), 1);
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), s(L::kSetDeviceOwner)), 0);
}

TEST(Pipeline, PrecheckDecisionTable) {
  struct Case {
    std::string owners, users, accounts, want;
  } cases[] = {
      {testing::kOwnersNone, testing::kUsersOne, testing::kAccountsNone, "precheck:ok"},
      {"User 0: admin=com.acme.mdm/.Admin,DeviceOwner\n", testing::kUsersOne, testing::kAccountsNone,
       "precheck:warn:other_owner"},
      {testing::kOwnersNone, testing::kUsersOne, testing::kAccountsGoogle, "precheck:warn:accounts_present"},
      {testing::kOwnersNone, "UserInfo{0:O} UserInfo{10:G}", testing::kAccountsNone, "precheck:warn:users_present"},
  };
  for (const auto& c : cases) {
    ScriptedAdbBackend tv;
    testing::script_clean_tv(tv, "TV1");
    tv.on_shell_for("TV1", s(L::kOwnerListing), c.owners);
    tv.on_shell_for("TV1", s(L::kUserListing), c.users);
    tv.on_shell_for("TV1", s(L::kAccountListing), c.accounts);
    EXPECT_EQ(run(tv, job_for("TV1"), {StepId::precheck}).summary(), c.want) << c.owners << c.users;
  }
}

TEST(Pipeline, AccountsFoundByTheOwnerStep) {
  for (auto mode : {ProvisionMode::full, ProvisionMode::retry}) {
    ScriptedAdbBackend tv;
    testing::script_clean_tv(tv, "TV1");
    // The precheck saw none; the fresh listing of the owner step finds two.
    tv.on_shell_sequence_for("TV1", s(L::kAccountListing),
                             {testing::kAccountsNone, s("UserInfo{0}:\n  Accounts: 2\n  Account {type=com.google}\n")});
    PipelineRun r = run(tv, job_for("TV1"), mode == ProvisionMode::full ? kAll : kRetry, mode);
    auto owner = serialize_step_record(mode == ProvisionMode::full ? r.result.steps[3] : r.result.steps[1]);
    owner["duration_ms"] = 0;
    EXPECT_EQ(
        owner.dump(),
        R"({"id":"device_owner","status":"fail","code":"accounts_present","detail":"accounts 2 (com.google): factory reset the TV, set it up as a basic TV without Google sign-in, then connect again","duration_ms":0,"command":"dumpsys account","accounts":{"before":2,"types":["com.google"]}})");
    if (mode == ProvisionMode::full)
      EXPECT_EQ(r.summary(),
                "props:ok precheck:ok install:ok device_owner:fail:accounts_present grant:ok launch:ok verify:ok");
    else
      EXPECT_EQ(r.summary(), "precheck:ok device_owner:fail:accounts_present launch:skipped verify:skipped");
    auto cmds = tv.shell_commands("TV1");
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), s(L::kSetDeviceOwner)), 0);
  }
}

TEST(Pipeline, OwnerStepVerdictsFromTheTvsWords) {
  struct Case {
    std::string out, want;
  } cases[] = {
      {"Success: Device owner set", "device_owner:ok"},
      {"java.lang.IllegalStateException: Not allowed to set the device owner because there are already some accounts "
       "on the device",
       "device_owner:fail:accounts_present"},
      {"Not allowed to set the device owner because there are already several users on the device",
       "device_owner:fail:users_present"},
      {"java.lang.IllegalStateException: Trying to set the device owner, but device owner is already set.",
       "device_owner:fail:other_owner"},
      {"Not allowed to set the device owner because the device has already been provisioned",
       "device_owner:fail:unknown"},
      {"Error: device is already provisioned", "device_owner:fail:already_provisioned"},
      {"", "device_owner:fail:unknown"},
  };
  for (const auto& c : cases) {
    ScriptedAdbBackend tv;
    testing::script_clean_tv(tv, "TV1");
    tv.on_shell_for("TV1", s(L::kSetDeviceOwner), c.out);
    EXPECT_EQ(run(tv, job_for("TV1"), {StepId::device_owner}).summary(), c.want) << c.out;
  }
}

TEST(Pipeline, TimedOutListingInOwnerStepGoesOnToSetOwner) {
  ScriptedAdbBackend tv;
  testing::script_clean_tv(tv, "TV1");
  tv.on_shell_for("TV1", s(L::kAccountListing), AdbError::timeout("dumpsys account", 45));
  PipelineRun r = run(tv, job_for("TV1"), {StepId::device_owner});
  EXPECT_EQ(r.summary(), "device_owner:ok");
  EXPECT_EQ(r.result.steps[0].command, "dpm set-device-owner");
}

TEST(Pipeline, TimedOutPrecheckKeepsNoReport) {
  ScriptedAdbBackend tv;
  testing::script_clean_tv(tv, "TV1");
  // The owner listing answers "owner" but the precheck times out at its third command.
  tv.on_shell_for("TV1", s(L::kOwnerListing), testing::kOwnersLauncher);
  tv.on_shell_sequence_for("TV1", s(L::kAccountListing),
                           {AdbError::timeout("dumpsys account", 45), testing::kAccountsNone});
  PipelineRun r = run(tv, job_for("TV1"), {StepId::precheck, StepId::device_owner});
  EXPECT_EQ(r.summary(), "precheck:warn:timeout device_owner:ok");
  EXPECT_EQ(r.result.steps[0].command, "dumpsys account");
  EXPECT_EQ(r.result.steps[0].timeout_secs, 45u);
  auto cmds = tv.shell_commands("TV1");
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), s(L::kPackageListing)), 0);  // #4 never sent
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), s(L::kSetDeviceOwner)), 1);
}

TEST(Pipeline, InstallFailuresSkipTheRest) {
  struct Case {
    testing::Scripted<std::string> install;
    std::string want_install;
    std::optional<std::string> command;
    std::optional<std::uint64_t> timeout;
  } cases[] = {
      {s("Performing Push Install\nadb: failed to install x.apk: Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n"),
       "install:fail:insufficient_storage", "dumpsys package", std::nullopt},
      {s("Failure [INSTALL_FAILED_VERSION_DOWNGRADE]\n"), "install:fail:version_downgrade", "dumpsys package",
       std::nullopt},
      // The install itself ran past its deadline: the record names the install.
      {AdbError::timeout("install", 140), "install:fail:timeout", "install", 140},
      {AdbError::offline(), "install:fail:offline", "install", std::nullopt},
  };
  for (const auto& c : cases) {
    ScriptedAdbBackend tv;
    testing::script_clean_tv(tv, "TV1");
    tv.on_install("TV1", {c.install});
    tv.on_shell_sequence_for("TV1", s(L::kPackageListing), {testing::kPackageAbsent});
    PipelineRun r = run(tv, job_for("TV1"));
    EXPECT_EQ(r.summary(), "props:ok precheck:ok " + c.want_install +
                               " device_owner:skipped grant:skipped launch:skipped verify:skipped");
    EXPECT_EQ(r.result.steps[2].command, c.command);
    EXPECT_EQ(r.result.steps[2].timeout_secs, c.timeout);
    EXPECT_FALSE(r.result.ok);
    // Skipped steps: a step event each, no progress between them.
    std::vector<std::string> tail(r.events.end() - 4, r.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"step device_owner skipped", "step grant skipped", "step launch skipped",
                                              "step verify skipped"}));
    auto skipped = serialize_step_record(r.result.steps[3]);
    skipped["duration_ms"] = 0;
    EXPECT_EQ(skipped.dump(), R"({"id":"device_owner","status":"skipped","duration_ms":0})");
  }
}

TEST(Pipeline, InstallTimeoutWithMatchingReadBackCountsAsDone) {
  ScriptedAdbBackend tv;
  testing::script_clean_tv(tv, "TV1");
  tv.on_install("TV1", {AdbError::timeout("install", 140)});
  tv.on_shell_sequence_for("TV1", s(L::kPackageListing), {testing::package_listing(120)});
  PipelineRun r = run(tv, job_for("TV1"), {StepId::install});
  EXPECT_EQ(r.summary(), "install:ok");
  EXPECT_EQ(r.result.steps[0].detail, "timeout: install (140 s) \xC2\xB7 versionCode=120");
}

// Where each step's first command goes wrong, and what the run does next.
TEST(Pipeline, ErrorsAndTimeoutsByStep) {
  struct Case {
    StepId step;
    std::string command;  // "" = the install
    std::string label;
    std::string timeout_status;
    bool runs_on_after_timeout;
  } cases[] = {
      {StepId::props, "getprop ro.serialno", "getprop", "fail", false},
      {StepId::precheck, s(L::kOwnerListing), "dpm list-owners", "warn", true},
      {StepId::install, "", "install", "fail", false},
      {StepId::device_owner, s(L::kSetDeviceOwner), "dpm set-device-owner", "fail", true},
      {StepId::grant, s(L::kGrantSecureSettings), "pm grant", "warn", true},
      {StepId::launch, s(L::kForceStop), "am force-stop", "fail", true},
      {StepId::verify, s(L::kResolveHome), "cmd package resolve-activity", "warn", true},
  };
  auto script = [](ScriptedAdbBackend& tv, const Case& c, AdbError e) {
    testing::script_clean_tv(tv, "TV1");
    if (c.command.empty()) {
      tv.on_install("TV1", {e});
      tv.on_shell_sequence_for("TV1", s(L::kPackageListing), {testing::kPackageAbsent});
    } else {
      tv.on_shell_for("TV1", c.command, e);
    }
  };
  for (const auto& c : cases) {
    const auto idx = static_cast<std::size_t>(c.step);
    {
      ScriptedAdbBackend tv;
      script(tv, c, AdbError::offline());
      PipelineRun r = run(tv, job_for("TV1"));
      for (std::size_t i = 0; i < r.result.steps.size(); ++i) {
        auto want = i < idx ? OutcomeStatus::ok : i == idx ? OutcomeStatus::fail : OutcomeStatus::skipped;
        EXPECT_EQ(r.result.steps[i].status, want) << r.summary();
      }
      EXPECT_EQ(r.result.steps[idx].code, "offline");
      EXPECT_EQ(r.result.steps[idx].detail, "device offline");
      EXPECT_FALSE(r.result.ok);
      if (c.step == StepId::launch) {
        auto cmds = tv.shell_commands("TV1");
        EXPECT_EQ(std::count(cmds.begin(), cmds.end(), s(L::kLaunch)), 0);  // no start after a failed stop
      }
    }
    {
      ScriptedAdbBackend tv;
      script(tv, c, AdbError::timeout(c.label, 30));
      PipelineRun r = run(tv, job_for("TV1"));
      const auto& rec = r.result.steps[idx];
      EXPECT_EQ(s(serialize_outcome_status(rec.status)), c.timeout_status) << r.summary();
      EXPECT_EQ(rec.code, "timeout");
      EXPECT_EQ(rec.command, c.label);
      EXPECT_EQ(rec.timeout_secs, 30u);
      EXPECT_EQ(rec.detail, "timeout: " + c.label + " (30 s)");
      if (idx + 1 < r.result.steps.size())
        EXPECT_EQ(r.result.steps[idx + 1].status != OutcomeStatus::skipped, c.runs_on_after_timeout) << r.summary();
    }
  }
  // In the retry run a timed-out owner step stops the run.
  ScriptedAdbBackend tv;
  testing::script_clean_tv(tv, "TV1");
  tv.on_shell_for("TV1", s(L::kSetDeviceOwner), AdbError::timeout("dpm set-device-owner", 30));
  EXPECT_EQ(run(tv, job_for("TV1"), kRetry, ProvisionMode::retry).summary(),
            "precheck:ok device_owner:fail:timeout launch:skipped verify:skipped");
}

TEST(Pipeline, ActivationCodeTravelsOnlyWellFormedAndIsNeverShown) {
  ScriptedAdbBackend tv;
  testing::script_clean_tv(tv, "TV1");
  tv.on_shell_prefix(s(L::kLaunch), s("Starting: Intent { (has extras) code=ABC234 }\nStatus: ok ABC234\n"));
  ProvisionJob job = job_for("TV1");
  job.activation_code = "ABC234";
  job.install_id = "0f6c9e1a-7d2b-4c55";
  PipelineRun r = run(tv, job, {StepId::launch});
  EXPECT_EQ(tv.shell_commands("TV1").back(),
            s(L::kLaunch) + " --es iptv.activation_code ABC234 --es iptv.install_id 0f6c9e1a-7d2b-4c55");
  EXPECT_EQ(r.result.steps[0].detail, "Starting: Intent { (has extras) code=****** }\nStatus: ok ******");
  // A malformed code is not sent, and still not shown.
  ScriptedAdbBackend tv2;
  testing::script_clean_tv(tv2, "TV1");
  tv2.on_shell_prefix(s(L::kLaunch), s("Error: echo ab;rm\n"));
  job.activation_code = "ab;rm";
  PipelineRun r2 = run(tv2, job, {StepId::launch});
  EXPECT_EQ(tv2.shell_commands("TV1").back(), s(L::kLaunch));
  EXPECT_EQ(r2.summary(), "launch:fail:launch_failed");
  EXPECT_EQ(r2.result.steps[0].detail, "Error: echo ******");
}

TEST(Pipeline, VerifyReadsTheLastNonEmptyLine) {
  struct Case {
    std::string out, want;
    bool detail;
  } cases[] = {
      {"dev.morvane.iptv/dev.morvane.iptv.app.MainActivity\n\n  \n", "verify:ok", true},
      {testing::kResolveChooser, "verify:warn:home_not_set", true},
      {"", "verify:warn:home_not_set", false},
  };
  for (const auto& c : cases) {
    ScriptedAdbBackend tv;
    testing::script_clean_tv(tv, "TV1");
    tv.on_shell_for("TV1", s(L::kResolveHome), c.out);
    PipelineRun r = run(tv, job_for("TV1"), {StepId::verify});
    EXPECT_EQ(r.summary(), c.want);
    EXPECT_EQ(r.result.steps[0].detail.has_value(), c.detail);
  }
}

TEST(Pipeline, GrantAndEmptyRuns) {
  ScriptedAdbBackend tv;
  testing::script_clean_tv(tv, "TV1");
  tv.on_shell_for("TV1", s(L::kGrantSecureSettings), "Operation not allowed: java.lang.SecurityException\n");
  EXPECT_EQ(run(tv, job_for("TV1"), {StepId::grant}).summary(), "grant:warn:grant_failed");
  PipelineRun empty = run(tv, job_for("TV1"), {});
  EXPECT_EQ(empty.json().dump(), R"({"serial":"TV1","props":null,"steps":[],"ok":true})");
}

}  // namespace
}  // namespace tarsel
