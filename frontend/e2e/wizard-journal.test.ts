// A run cut off in Chromium: the page reloaded in the middle of a batch, a
// session the server ends during a run, and a report the server did not take.
import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import type { StepRecord } from "../src/bridge/types";
import { fillPlaceholders } from "../src/i18n/texts";
import type { Session } from "./harness";
import { type Bed } from "./harness";
import { button, heading, id, next, TV1, TV2, useWizardBed, walkToInstall, WizardBed } from "./wizard-bed";

let bed: Bed;
let wb: WizardBed;
useWizardBed((started, pages) => {
  bed = started;
  wb = pages;
});

const JOURNAL = "tarsel.install-journal.v1";
const journalText = (s: Session) => s.page.evaluate((key) => localStorage.getItem(key), JOURNAL);
const step = (id: string): StepRecord => ({ id, status: "ok", duration_ms: 40 });

/** The account of the stored sign-in, as a typed sign-in would have noted it. */
async function noteAccount(s: Session) {
  const account = createHash("sha256").update("tech@example.com").digest("hex");
  await s.context.addInitScript(
    ([server, value]) => localStorage.setItem("tarsel.account.v1", JSON.stringify({ server, account: value })),
    [bed.mockUrl, account] as const,
  );
}

describe("a run cut off", () => {
  it("sends the registered TVs' reports after a reload mid-batch, without a click, and names the cut-off TVs", async () => {
    const s = await wb.open();
    await walkToInstall(s, bed.pageUrl, [TV1, TV2], ["r-101", "r-9"]);
    // The batch gets through two steps of the first TV, then the page goes away.
    s.backend.script("provision_batch", async (args, ctx) => {
      for (const record of [step("props"), step("precheck")])
        await ctx.emit("provision://step", { serial: args.jobs[0].serial, step: record });
      return new Promise(() => undefined);
    });
    await button(s.page, id.install.start).click();
    await expect.poll(async () => (await journalText(s)) ?? "").toContain('"precheck"');
    const registered = bed.mock.requests("provision").map((r) => r.body.device.serial);
    expect(registered).toHaveLength(2);
    expect(bed.mock.requests("report")).toHaveLength(0);

    await s.page.reload();
    await heading(s.page, id.steps.report).waitFor();
    await expect.poll(() => bed.mock.requests("report").length).toBe(2);
    const reports = bed.mock.requests("report");
    expect(new Set(reports.map((r) => r.path)).size).toBe(2);
    const first = reports[0].body.steps as Array<{ step: string; result: string; detail?: string }>;
    expect(first.map((g) => [g.step, g.result])).toEqual([
      ["download", "ok"],
      ["connect", "ok"],
      ["install", "failed"],
      ["device_owner", "failed"],
      ["permissions", "failed"],
      ["set_home", "failed"],
      ["pair", "ok"],
    ]);
    expect(first[2].detail).toBe("interrupted");
    for (const report of reports) expect(report.idempotencyKey).toMatch(/^[0-9a-f-]{36}$/);
    const names = [`101 (${TV1.model})`, `9 (${TV2.model})`];
    await s.page.getByText(fillPlaceholders(id.report.interrupted, { tvs: names.join(", ") })).waitFor();
    await s.page.getByRole("cell").filter({ hasText: id.hints.interrupted }).first().waitFor();
    // Every report taken: the journal is gone.
    await expect.poll(() => journalText(s)).toBeNull();
    // The diagnostic log tells of the recovered run's TVs.
    await button(s.page, id.diag.copy).click();
    await s.page.getByText(id.diag.copied).waitFor();
    const log: string = await s.page.evaluate(() => navigator.clipboard.readText());
    expect(log).toContain("tvs: 2");
    expect(log).toContain("release 1.5.0 (10500)");
    expect(log).toMatch(/install fail interrupted/);
  });

  it("sends the reports of a run whose session the server ended, once the technician signs in again", async () => {
    const s = await wb.open();
    await noteAccount(s);
    await walkToInstall(s, bed.pageUrl, [TV1, TV2], ["r-101", "r-9"]);
    let release!: () => void;
    s.backend.script("provision_batch", async (args, ctx) => {
      await new Promise<void>((ok) => (release = ok));
      const results = [];
      for (const job of args.jobs) results.push(await ctx.runPipeline(job.serial));
      return results;
    });
    await button(s.page, id.install.start).click();
    await expect.poll(() => s.backend.calls.some((c) => c.cmd === "provision_batch")).toBe(true);
    // The server ends the sign-in while the TVs are being provisioned.
    const record = JSON.parse(s.backend.state.keychain!);
    bed.mock.expireAccess(record.access_token);
    bed.mock.revokeRefresh(record.refresh_token);
    release();
    await heading(s.page, id.steps.login).waitFor();
    await s.page.getByText(id.session.expired).waitFor();
    // The first report met the ended session; the second never went out.
    const refused = bed.mock.requests("report");
    expect(refused).toHaveLength(1);

    await s.page.getByLabel(id.login.email).fill("tech@example.com");
    await s.page.getByLabel(id.login.password).fill("hunter2-pass");
    await button(s.page, id.login.submit).click();
    await heading(s.page, id.steps.report).waitFor();
    await expect.poll(() => bed.mock.requests("report").length).toBe(3);
    const resent = bed.mock.requests("report").slice(1);
    expect(resent.map((r) => (r.body.steps as Array<{ result: string }>).every((g) => g.result === "ok"))).toEqual([
      true,
      true,
    ]);
    // The report already tried goes out again under its key.
    expect(resent[0].idempotencyKey).toBe(refused[0].idempotencyKey);
    expect(resent[0].path).toBe(refused[0].path);
    // The run's report: both TVs, none interrupted, and the CSV export.
    expect(await s.page.getByText(id.report.interrupted.split("{tvs}")[0].trim()).count()).toBe(0);
    await button(s.page, id.report.export).click();
    await s.page.getByText(id.report.exported.split("{path}")[0].trim()).waitFor();
    const [csv] = Object.values(s.backend.state.files);
    expect(csv).toContain(TV1.serial);
    expect(csv).toContain(TV2.serial);
    await expect.poll(() => journalText(s)).toBeNull();
  });

  it("says on the report step and in the CSV that a report was not sent", async () => {
    const s = await wb.open();
    await walkToInstall(s, bed.pageUrl, [TV1, TV2], ["r-101", "r-9"]);
    bed.mock.fail("report", { status: 503 });
    await button(s.page, id.install.start).click();
    await expect.poll(() => bed.mock.requests("report").length).toBe(2);
    await expect.poll(() => s.page.getByText(id.install.running).count()).toBe(0);
    await next(s.page, "apps");
    await s.page.getByLabel(id.apps.selectAll).uncheck();
    await next(s.page, "report");
    const rows = s.page.getByRole("row");
    await rows.filter({ hasText: TV1.serial }).getByText(id.install.reportNotSent).waitFor();
    expect(await rows.filter({ hasText: TV2.serial }).getByText(id.install.reportNotSent).count()).toBe(0);
    await button(s.page, id.report.export).click();
    await s.page.getByText(id.report.exported.split("{path}")[0].trim()).waitFor();
    const [csv] = Object.values(s.backend.state.files);
    const header = csv.split("\r\n")[0];
    expect(header.endsWith("apps_queued,hint")).toBe(true);
    const line = csv.split("\r\n").find((l) => l.includes(TV1.serial))!;
    expect(line.endsWith(id.install.reportNotSent)).toBe(true);
    // The report is still due, for the next sign-in.
    expect(
      JSON.parse((await journalText(s))!)[0].tvs.map((tv: { report: { sent: boolean } }) => tv.report.sent),
    ).toEqual([false, true]);
  });
});
