// The install step in Chromium: registrations one after another, the batch with
// live events, reports, failures, the accounts fall-back and session expiry.
import { describe, expect, it } from "vitest";
import type { ProvisionJob, ProvisionResult, StepRecord } from "../src/bridge/types";
import { tvProps } from "../test/fakes/fake-backend.mjs";
import { type Bed, type Session } from "./harness";
import {
  button,
  chooseProperty,
  connectByAddress,
  heading,
  id,
  next,
  TV1,
  TV2,
  walkToInstall,
  useWizardBed,
  WizardBed,
} from "./wizard-bed";

let bed: Bed;
let wb: WizardBed;
useWizardBed((started, pages) => {
  bed = started;
  wb = pages;
});

const nextButton = (s: Session) => button(s.page, id.common.next);
const card = (s: Session, room: string) => s.page.getByRole("listitem", { name: new RegExp(`^${room} `) });
const cmds = (s: Session) => s.backend.calls.map((c) => c.cmd);

/** The provisioning commands and event subscriptions in the order the page sent them. */
function eventOrder(s: Session, command: string) {
  return s.backend.calls
    .filter((c) => c.cmd === command || (c.cmd.startsWith("event_") && String(c.args.event).startsWith("provision://")))
    .map((c) =>
      c.cmd === "event_listen"
        ? `listen ${c.args.event}`
        : c.cmd === "event_unlisten"
          ? `unlisten ${c.args.event}`
          : c.cmd,
    );
}

async function setConcurrency(s: Session, value: string) {
  await s.page.getByLabel(id.install.concurrency).fill(value);
}

describe("install", () => {
  it.each(["1", "4"])(
    "registers TVs one at a time, then provisions them in one batch (TVs at once %s)",
    async (concurrency) => {
      const s = await wb.open();
      await walkToInstall(s, bed.pageUrl, [TV1, TV2], ["r-101", "r-9"]);
      await setConcurrency(s, concurrency);
      bed.mock.log.length = 0;
      bed.mock.fail("provision", { hold: true });
      await button(s.page, id.install.start).click();
      await expect.poll(() => bed.mock.held()).toEqual(["provision"]);
      await s.page.getByText(id.install.running).waitFor();
      // While the first registration is held, nothing else happens.
      await new Promise((ok) => setTimeout(ok, 200));
      expect(bed.mock.requests("provision")).toHaveLength(1);
      expect(cmds(s).filter((c) => c === "device_props" || c === "provision_batch")).toEqual(["device_props"]);
      expect(await nextButton(s).isDisabled()).toBe(true);
      expect(await button(s.page, id.common.back).isDisabled()).toBe(true);
      bed.mock.releaseHeld("provision");
      await s.page.getByText(id.install.running).waitFor({ state: "detached" });

      const registrations = bed.mock.requests("provision");
      expect(registrations.map((r) => r.body)).toEqual([
        {
          property_id: "p-1",
          room_id: "r-101",
          install_id: expect.any(String),
          device: {
            serial: tvProps(TV1.serial).serial,
            model: "BRAVIA 4K",
            android_version: "11",
            app_version: "1.5.0",
          },
          client: "tarsel-desktop 0.0.0",
        },
        {
          property_id: "p-1",
          room_id: "r-9",
          install_id: expect.any(String),
          device: {
            serial: tvProps(TV2.serial).serial,
            model: "Philips 55PUS",
            android_version: "11",
            app_version: "1.5.0",
          },
          client: "tarsel-desktop 0.0.0",
        },
      ]);
      const keys = bed.mock.log.map((r) => r.idempotencyKey).filter(Boolean);
      expect(new Set(keys).size).toBe(keys.length);
      expect(registrations.every((r) => r.authorization?.startsWith("Bearer at-"))).toBe(true);
      expect(cmds(s).filter((c) => ["device_props", "provision_batch"].includes(c))).toEqual([
        "device_props",
        "device_props",
        "provision_batch",
      ]);

      const batch = s.backend.argsOf("provision_batch")[0];
      const jobs: ProvisionJob[] = batch.jobs;
      expect(batch.concurrency).toBe(Number(concurrency));
      expect(jobs).toEqual([
        {
          serial: TV1.serial,
          roomId: "r-101",
          roomNumber: "101",
          apkPath: `${s.backend.state.apkCache}/${"a".repeat(64)}.apk`,
          activationCode: "K7M2QX",
          installId: registrations[0].body.install_id,
          apkVersionCode: 10500,
        },
        {
          serial: TV2.serial,
          roomId: "r-9",
          roomNumber: "9",
          apkPath: `${s.backend.state.apkCache}/${"a".repeat(64)}.apk`,
          activationCode: "K7M2QX",
          installId: registrations[1].body.install_id,
          apkVersionCode: 10500,
        },
      ]);
      // Listeners before the command, removed once it answered.
      expect(eventOrder(s, "provision_batch")).toEqual([
        "listen provision://step",
        "listen provision://progress",
        "provision_batch",
        "unlisten provision://step",
        "unlisten provision://progress",
      ]);
      expect(s.backend.subscriptions.size).toBe(0);

      const reports = bed.mock.requests("report");
      expect(reports).toHaveLength(2);
      expect(reports.every((r) => /^\/installer\/v1\/devices\/dev-\d+\/provision-report$/.test(r.path))).toBe(true);
      expect(reports[0].path).not.toBe(reports[1].path);
      expect(reports[0].body).toEqual({
        provision_id: expect.stringMatching(/^prov-\d+$/),
        steps: [
          { step: "download", result: "ok" },
          { step: "connect", result: "ok", duration_ms: 100 },
          { step: "install", result: "ok", duration_ms: 100 },
          { step: "device_owner", result: "ok", duration_ms: 100 },
          { step: "permissions", result: "ok", duration_ms: 100 },
          { step: "set_home", result: "ok", duration_ms: 200 },
          { step: "pair", result: "ok", duration_ms: expect.any(Number) },
        ],
        app_version: "1.5.0",
      });
      expect(new Set([...keys, ...reports.map((r) => r.idempotencyKey)]).size).toBe(keys.length);
      for (const room of ["101", "9"]) await card(s, room).getByText(`${id.install.pairingCode}: K7M2QX`).waitFor();
      expect(await nextButton(s).isEnabled()).toBe(true);
      expect(await button(s.page, id.install.start).count()).toBe(0);
    },
  );

  it("shows each TV's live step, its command text and a running seconds counter", async () => {
    const s = await wb.open();
    await s.page.clock.install({ time: Date.now() });
    await walkToInstall(s, bed.pageUrl, [TV1], ["r-101"]);
    let nextCommand!: () => void;
    let release!: () => void;
    s.backend.script("provision_batch", async (args, ctx) => {
      await ctx.emit("provision://progress", { serial: TV1.serial, step: "props", command: "getprop" });
      await ctx.emit("provision://step", { serial: TV1.serial, step: { id: "props", status: "ok", duration_ms: 90 } });
      await ctx.emit("provision://progress", { serial: TV1.serial, step: "precheck", command: "dumpsys account" });
      // Another TV's events belong to nobody here.
      await ctx.emit("provision://progress", { serial: "10.9.9.9:5555", step: "install", command: "install" });
      await new Promise<void>((ok) => (nextCommand = ok));
      await ctx.emit("provision://progress", { serial: TV1.serial, step: "precheck", command: "pm list users" });
      await new Promise<void>((ok) => (release = ok));
      return [await ctx.runPipeline(args.jobs[0].serial)];
    });
    await button(s.page, id.install.start).click();
    const live = card(s, "101").getByRole("status");
    await expect
      .poll(() => live.textContent())
      .toBe(
        `${id.stepNames.precheck} · ${id.accounts.live["dumpsys account"]} · dumpsys account · 0 ${id.install.seconds}`,
      );
    await s.page.clock.runFor(3_000);
    await expect.poll(() => live.textContent()).toMatch(new RegExp(`· 3 ${id.install.seconds}$`));
    // A command arriving between two ticks counts its own seconds from its arrival.
    await s.page.clock.pauseAt((await s.page.evaluate(() => Date.now())) + 500);
    nextCommand();
    await expect
      .poll(() => live.textContent())
      .toBe(`${id.stepNames.precheck} · pm list users · 0 ${id.install.seconds}`);
    await s.page.clock.runFor(1_000);
    await expect
      .poll(() => live.textContent())
      .toBe(`${id.stepNames.precheck} · pm list users · 1 ${id.install.seconds}`);
    release();
    await s.page.getByText(id.install.running).waitFor({ state: "detached" });
    expect(await card(s, "101").getByRole("status").count()).toBe(0);
  });

  it("provisions a TV the server refused or could not read, without a report", async () => {
    const s = await wb.open();
    bed.mock.state.rooms["p-1"].push({ id: "r-12", number: "12", installable: true, devices: [] });
    const tv3 = { serial: "192.168.1.9:5555", transport: "tcp" as const, state: "device" as const, model: "TCL" };
    await walkToInstall(s, bed.pageUrl, [TV1, TV2, tv3], ["r-101", "r-9", "r-12"]);
    bed.mock.log.length = 0;
    bed.mock.fail("provision", { status: 409, code: "room_not_contracted" });
    // The third TV's properties cannot be read.
    delete s.backend.state.props[tv3.serial];
    s.backend.state.pipeline[TV2.serial] = [
      {
        id: "install",
        status: "fail",
        code: "timeout",
        command: "pm install",
        timeout_secs: 120,
        duration_ms: 120_000,
      },
    ];
    s.backend.state.pipeline[tv3.serial] = [
      { id: "verify", status: "fail", code: "timeout", command: "cmd package resolve-activity", duration_ms: 30_400 },
    ];
    await button(s.page, id.install.start).click();
    await s.page.getByText(id.install.running).waitFor({ state: "detached" });

    const jobs: ProvisionJob[] = s.backend.argsOf("provision_batch")[0].jobs;
    expect(jobs.map((j) => [j.serial, j.activationCode, j.installId === null])).toEqual([
      [TV1.serial, null, true],
      [TV2.serial, "K7M2QX", false],
      [tv3.serial, null, true],
    ]);
    expect(bed.mock.requests("provision")).toHaveLength(2);
    // Only the registered TV is reported.
    expect(bed.mock.requests("report")).toHaveLength(1);
    await card(s, "101").getByText(id.hints.room_not_contracted).waitFor();
    expect(
      await card(s, "101")
        .getByText(new RegExp(`^${id.install.pairingCode}:`))
        .count(),
    ).toBe(0);
    await card(s, "12").getByText(id.hints.register_failed).waitFor();
    const timeoutText = (step: string, cmd: string, secs: number) =>
      id.install.timeout.replace("{step}", step).replace("{secs}", String(secs)).replace("{cmd}", cmd);
    await card(s, "9")
      .getByText(timeoutText(id.stepNames.install, "pm install", 120))
      .waitFor();
    await card(s, "12")
      .getByText(timeoutText(id.stepNames.verify, "cmd package resolve-activity", 30))
      .waitFor();
    expect(await nextButton(s).isEnabled()).toBe(true);
    await nextButton(s).click();
    await heading(s.page, id.steps.apps).waitFor();
    await s.page.getByText(id.apps.noDevices).waitFor();
  });

  it.each<[string, (args: { jobs: ProvisionJob[] }) => unknown, string | null]>([
    [
      "fails as a whole",
      () => {
        throw "apk path is not inside the verified cache";
      },
      id.install.batchFailed.replace("{error}", "apk path is not inside the verified cache"),
    ],
    // A job that broke off answers no properties, no steps and not ok.
    [
      "answers jobs that broke off",
      (args) => args.jobs.map((job) => ({ serial: job.serial, props: null, steps: [], ok: false })),
      null,
    ],
  ])("ends every TV failed when the batch %s, and reaches the report", async (_name, answer, errorLine) => {
    const s = await wb.open();
    await walkToInstall(s, bed.pageUrl, [TV1, TV2], ["r-101", "r-9"]);
    bed.mock.log.length = 0;
    s.backend.script("provision_batch", (args) => answer(args) as ProvisionResult[]);
    await button(s.page, id.install.start).click();
    await s.page.getByText(id.install.running).waitFor({ state: "detached" });
    expect(await s.page.getByText(id.install.batchFailed.split("(")[0]).count()).toBe(errorLine === null ? 0 : 1);
    if (errorLine) await s.page.getByText(errorLine).waitFor();
    expect(eventOrder(s, "provision_batch")).toEqual([
      "listen provision://step",
      "listen provision://progress",
      "provision_batch",
      "unlisten provision://step",
      "unlisten provision://progress",
    ]);
    // The registered TVs are reported as failed, with their registration kept.
    const reports = bed.mock.requests("report");
    expect(reports).toHaveLength(2);
    expect(reports[0].body.steps).toEqual([
      { step: "download", result: "ok" },
      { step: "install", result: "failed", detail: "unknown", duration_ms: 0 },
      { step: "pair", result: "ok", duration_ms: expect.any(Number) },
    ]);
    expect(await card(s, "101").getByText(id.hints.unknown).count()).toBe(1);
    await nextButton(s).click();
    await heading(s.page, id.steps.apps).waitFor();
    await nextButton(s).click();
    await heading(s.page, id.steps.report).waitFor();
    await s.page.getByText(id.report.failed).waitFor();
    await button(s.page, id.report.again).click();
    await heading(s.page, id.steps.hotel).waitFor();
    // The way the message names: the rooms that got a TV in the failed run say so.
    await chooseProperty(s.page);
    await next(s.page, "survey");
    await next(s.page, "connect");
    await connectByAddress(s, [TV1]);
    await next(s.page, "release");
    await next(s.page, "rooms");
    const options = await s.page.getByLabel(`${TV1.model} · ${TV1.serial}`).locator("option").allTextContents();
    expect(options.filter((o) => o.includes(id.rooms.hasDevice)).map((o) => o.split(" ")[0])).toEqual(["101", "9"]);
  });

  it("shows a report that did not reach the server on the TV's card", async () => {
    const s = await wb.open();
    await walkToInstall(s, bed.pageUrl, [TV1], ["r-101"]);
    bed.mock.fail("report", { status: 503 });
    await button(s.page, id.install.start).click();
    await card(s, "101").getByText(id.install.reportNotSent).waitFor();
    await s.page.getByText(id.diag.copy).click();
    await s.page.getByText(id.diag.copied).waitFor();
    expect(await s.page.evaluate(() => navigator.clipboard.readText())).toMatch(/report: 503 mock_503/);
  });
});

describe("accounts fall-back", () => {
  const accountsFail: StepRecord[] = [
    {
      id: "precheck",
      status: "warn",
      code: "accounts_present",
      duration_ms: 50,
      accounts: { before: 1, types: ["com.google"] },
    },
    { id: "device_owner", status: "fail", code: "accounts_present", duration_ms: 80 },
  ];

  it("opens settings, checks again, and reports the re-run steps with a new key", async () => {
    const s = await wb.open();
    await walkToInstall(s, bed.pageUrl, [TV1, TV2], ["r-101", "r-9"]);
    s.backend.state.pipeline[TV1.serial] = accountsFail;
    await button(s.page, id.install.start).click();
    const panel = card(s, "101").getByRole("region", { name: id.accounts.fallback.title });
    await panel.waitFor();
    expect(await card(s, "9").getByRole("region").count()).toBe(0);

    s.backend.script("device_open_settings", (args) => ({
      serial: args.serial,
      status: "fail",
      code: "settings_unavailable",
    }));
    await panel.getByRole("button", { name: id.accounts.fallback.openSettings }).click();
    await panel.getByText(id.accounts.fallback.openFailed).waitFor();
    s.backend.script("device_open_settings", (args) => ({ serial: args.serial, status: "ok" }));
    await panel.getByRole("button", { name: id.accounts.fallback.openSettings }).click();
    await panel.getByText(id.accounts.fallback.opened).waitFor();

    const firstReport = bed.mock.requests("report")[0];
    // The factory reset is done: the retry's events for the other TV are not this card's.
    s.backend.state.pipeline[TV1.serial] = [];
    s.backend.script("device_owner_retry", async (args, ctx) => {
      await ctx.emit("provision://step", {
        serial: TV2.serial,
        step: { id: "device_owner", status: "fail", code: "other_owner", duration_ms: 1 },
      });
      return ctx.runPipeline(args.serial, ["precheck", "device_owner", "launch", "verify"], { retry: true });
    });
    await panel.getByRole("button", { name: id.accounts.fallback.retry }).click();
    await panel.getByText(id.accounts.fallback.done).waitFor();
    expect(await card(s, "9").getByText(id.hints.other_owner).count()).toBe(0);
    expect(eventOrder(s, "device_owner_retry").slice(-5)).toEqual([
      "listen provision://step",
      "listen provision://progress",
      "device_owner_retry",
      "unlisten provision://step",
      "unlisten provision://progress",
    ]);
    expect(s.backend.calls.find((c) => c.cmd === "device_owner_retry")!.args).toEqual({ serial: TV1.serial });
    expect(s.backend.subscriptions.size).toBe(0);
    const reports = bed.mock.requests("report").filter((r) => r.path === firstReport.path);
    expect(reports).toHaveLength(2);
    expect(reports[1].idempotencyKey).not.toBe(reports[0].idempotencyKey);
    expect(reports[0].body.steps.find((g: { step: string }) => g.step === "device_owner")).toEqual({
      step: "device_owner",
      result: "failed",
      detail: "accounts_present",
      duration_ms: 80,
    });
    expect(reports[1].body.steps.find((g: { step: string }) => g.step === "device_owner")).toEqual({
      step: "device_owner",
      result: "ok",
      duration_ms: 100,
    });
    expect(reports[1].body.steps.map((g: { step: string }) => g.step)).toEqual([
      "download",
      "connect",
      "install",
      "device_owner",
      "permissions",
      "set_home",
      "pair",
    ]);
  });

  it("keeps the guidance and says so when the device owner still cannot be set", async () => {
    const s = await wb.open();
    await walkToInstall(s, bed.pageUrl, [TV1], ["r-101"]);
    s.backend.state.pipeline[TV1.serial] = accountsFail;
    await button(s.page, id.install.start).click();
    const panel = card(s, "101").getByRole("region", { name: id.accounts.fallback.title });
    await panel.getByRole("button", { name: id.accounts.fallback.retry }).click();
    await panel.getByText(id.accounts.fallback.stillFailing).waitFor();
    await panel.getByText(id.accounts.fallback.steps[0]).waitFor();
  });
});

describe("session expiry", () => {
  it("shows the sign-in form only once the batch has ended", async () => {
    const s = await wb.open();
    await walkToInstall(s, bed.pageUrl, [TV1], ["r-101"]);
    let release!: () => void;
    s.backend.script("provision_batch", async (args) => {
      await new Promise<void>((ok) => (release = ok));
      return [{ serial: args.jobs[0].serial, props: null, steps: [], ok: true }];
    });
    await button(s.page, id.install.start).click();
    await expect.poll(() => cmds(s).includes("provision_batch")).toBe(true);
    // The server ends the sign-in while the TVs are being provisioned.
    const record = JSON.parse(s.backend.state.keychain!);
    bed.mock.expireAccess(record.access_token);
    bed.mock.revokeRefresh(record.refresh_token);
    bed.mock.fail("report", { status: 401 });
    await s.page.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
    await s.page.evaluate(async () => {
      const e2e = (window as unknown as { __tarselE2E: { session: { refresh(): Promise<unknown> } } }).__tarselE2E;
      await e2e.session.refresh();
    });
    await new Promise((ok) => setTimeout(ok, 200));
    expect(await heading(s.page, id.steps.install).count()).toBe(1);
    release();
    await heading(s.page, id.steps.login).waitFor();
    await s.page.getByText(id.session.expired).waitFor();
  });
});
