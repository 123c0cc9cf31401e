// The apps and report steps in Chromium: the app queue with its keys, the
// report's rows and its CSV file.
import { afterEach, describe, expect, it } from "vitest";
import { type Bed, type Session } from "./harness";
import { button, heading, id, next, ROOMS, TV1, TV2, walkToInstall, useWizardBed, WizardBed } from "./wizard-bed";

let bed: Bed;
let wb: WizardBed;
useWizardBed((started, pages) => {
  bed = started;
  wb = pages;
});
afterEach(() => {
  bed.mock.state.apps = [
    {
      package: "com.example.tv",
      name: "Example TV",
      version_name: "2.0",
      version_code: 20,
      size_bytes: 5_400_000,
      targeted: true,
    },
  ];
});

const TV3 = { serial: "192.168.1.9:5555", transport: "tcp" as const, state: "device" as const, model: "TCL" };

/** Three TVs installed in rooms 101, 9 and 12; the first fails its device owner, the third only warns. */
async function installed(s: Session) {
  bed.mock.state.rooms["p-1"] = [
    ...structuredClone(ROOMS),
    { id: "r-12", number: "12", installable: true, devices: [] },
  ];
  bed.mock.state.apps = [
    {
      package: "com.example.tv",
      name: "Example TV",
      version_name: "2.0",
      version_code: 20,
      size_bytes: 5_400_000,
      targeted: true,
    },
    {
      package: "com.example.radio",
      name: "Radio",
      version_name: null,
      version_code: 7,
      size_bytes: 25_000_000,
      targeted: false,
    },
  ];
  s.backend.state.pipeline[TV1.serial] = [
    { id: "device_owner", status: "fail", code: "users_present", duration_ms: 5 },
  ];
  s.backend.state.pipeline[TV3.serial] = [{ id: "grant", status: "warn", code: "grant_failed", duration_ms: 5 }];
  await walkToInstall(s, bed.pageUrl, [TV1, TV2, TV3], ["r-101", "r-9", "r-12"]);
  await button(s.page, id.install.start).click();
  await s.page.getByText(id.install.running).waitFor({ state: "detached" });
  await next(s.page, "apps");
}

describe("apps", () => {
  it("reuses the key for an unchanged body, takes a new one for a changed body, and freezes once queued", async () => {
    const s = await wb.open();
    await installed(s);
    const queueButton = button(s.page, id.apps.queue.replace("{n}", "2"));
    await queueButton.waitFor();
    await s.page.getByText(`2.0 · 5.4 MB · ${id.apps.targeted}`).waitFor();
    await s.page.getByText("7 · 25 MB", { exact: true }).waitFor();
    expect(await button(s.page, id.common.next).isDisabled()).toBe(true);

    bed.mock.fail("queueApps", { status: 500 });
    await queueButton.click();
    await s.page.getByText(id.apps.queueFailed).waitFor();
    await s.page.getByText(id.apps.failedHelp).waitFor();
    expect(await button(s.page, id.common.next).isEnabled()).toBe(true);
    bed.mock.fail("queueApps", { status: 502 });
    await queueButton.click();
    await expect.poll(() => bed.mock.requests("queueApps").length).toBe(2);
    await s.page.getByText(id.apps.queueFailed).waitFor();

    await s.page.getByLabel(id.apps.installNow).check();
    bed.mock.fail("queueApps", { status: 422, code: "APP_NOT_AVAILABLE" });
    await queueButton.click();
    await s.page.getByText(id.apps.notAvailable).waitFor();
    await s.page.getByLabel("Radio").uncheck();
    await queueButton.click();
    await s.page.getByText(id.apps.queued.replace("{n}", "2")).waitFor();

    const sent = bed.mock.requests("queueApps");
    const [a, b, c, d] = sent.map((r) => r.idempotencyKey);
    expect([a === b, b === c, c === d]).toEqual([true, false, false]);
    expect(sent[0].body).toEqual({
      property_id: "p-1",
      device_ids: [expect.stringMatching(/^dev-/), expect.stringMatching(/^dev-/)],
      packages: ["com.example.tv", "com.example.radio"],
      install_now: false,
    });
    expect(sent[3].body).toMatchObject({ packages: ["com.example.tv"], install_now: true });
    expect(sent.every((r) => r.authorization?.startsWith("Bearer "))).toBe(true);
    expect(await queueButton.isDisabled()).toBe(true);
    expect(await s.page.getByLabel("Example TV").isDisabled()).toBe(true);
    expect(await button(s.page, id.common.back).isDisabled()).toBe(true);
    expect(await button(s.page, id.common.next).isEnabled()).toBe(true);
  });
});

describe("report", () => {
  it("sorts the rooms, counts, hints, exports the file and starts afresh", async () => {
    const s = await wb.open();
    await installed(s);
    await s.page.getByLabel("Radio").uncheck();
    await button(s.page, id.apps.queue.replace("{n}", "2")).click();
    await s.page.getByText(id.apps.queued.replace("{n}", "2")).waitFor();
    await next(s.page, "report");
    // No survey button at the report, and no footer.
    expect(await button(s.page, id.survey.open).count()).toBe(0);
    expect(await button(s.page, id.common.next).count()).toBe(0);

    const rooms = await s.page.locator("tbody tr td:first-child").allTextContents();
    expect(rooms).toEqual(["9", "12", "101"]);
    const counts = await s.page.locator("main dl div").allTextContents();
    expect(counts).toEqual([`${id.report.ok}2`, `${id.report.failed}1`]);
    const row = (room: string) =>
      s.page.locator("tbody tr", { has: s.page.locator(`td:first-child:text-is("${room}")`) });
    await row("101").getByText(id.hints.users_present).waitFor();
    await row("101").getByText(id.report.appsNone).waitFor();
    await row("12").getByText(id.hints.grant_failed).waitFor();
    await row("12").getByText("Example TV").waitFor();

    s.backend.script("report_save", () => {
      throw "io: Permission denied (os error 13)";
    });
    await button(s.page, id.report.export).click();
    await s.page.getByText(id.report.exportFailed.replace("{error}", "io: Permission denied (os error 13)")).waitFor();
    s.backend.script("report_save", (args) => `/home/tech/Downloads/${args.fileName.replace(".csv", "-2.csv")}`);
    await button(s.page, id.report.export).click();
    const saved = s.backend.argsOf("report_save").at(-1)!;
    await s.page
      .getByText(
        id.report.exported.replace("{path}", `/home/tech/Downloads/${saved.fileName.replace(".csv", "-2.csv")}`),
      )
      .waitFor();
    expect(saved.fileName).toBe(`tarsel-install-hotel-melati-${new Date().toISOString().slice(0, 10)}.csv`);
    const lines: string[] = saved.contents.split("\r\n");
    expect(lines[0]).toBe(
      "\uFEFFroom,serial,model,android_version,app_version,result,device_id,props,precheck,install,device_owner,grant,launch,verify,register,apps_queued,hint",
    );
    expect(lines.map((l) => l.split(",")[0])).toEqual(["\uFEFFroom", "9", "12", "101", ""]);
    expect(lines[3]).toMatch(
      /^101,192\.168\.1\.7:5555,BRAVIA 4K,11,1\.5\.0,failed,dev-\d+,ok,ok,ok,fail,skipped,skipped,skipped,ok,,/,
    );
    expect(saved.contents.replace(/\r\n/g, "")).not.toMatch(/[\r\n]/);

    await button(s.page, id.report.again).click();
    await heading(s.page, id.steps.hotel).waitFor();
    expect(await s.page.getByRole("button", { name: /Hotel Melati/, pressed: false }).count()).toBe(1);
    await s.page.getByRole("button", { name: /Hotel Melati/ }).click();
    await next(s.page, "survey");
    await next(s.page, "connect");
    await s.page.getByText(id.connect.none).waitFor();
  });

  it("keeps the run's property once TVs are registered", async () => {
    const s = await wb.open();
    await walkToInstall(s, bed.pageUrl, [TV1], ["r-101"]);
    await button(s.page, id.install.start).click();
    await s.page.getByText(id.install.running).waitFor({ state: "detached" });
    for (const step of ["rooms", "release", "connect", "survey", "hotel"]) {
      await button(s.page, id.common.back).click();
      await heading(s.page, id.steps[step as "hotel"]).waitFor();
    }
    expect(await s.page.getByRole("button", { name: /RS Harapan/ }).isDisabled()).toBe(true);
    expect(await s.page.getByRole("button", { name: /Hotel Melati/ }).isEnabled()).toBe(true);
    await s.page.getByRole("status").filter({ hasText: id.hotel.locked }).waitFor();
    // No TV can join the finished run: the connect step says why, in place of its ways to add one.
    await next(s.page, "survey");
    await next(s.page, "connect");
    await s.page.getByRole("status").filter({ hasText: id.connect.runExists }).waitFor();
    for (const name of [id.connect.pair, id.connect.scan, id.connect.connect])
      expect(await button(s.page, name).count()).toBe(0);
    expect(await s.page.getByText(TV1.serial).count()).toBe(1);
  });
});
