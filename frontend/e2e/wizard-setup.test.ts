// The wizard up to the install step in Chromium: sign-in, property, survey,
// connect, release and rooms.
import { afterEach, describe, expect, it } from "vitest";
import type { CommandName, SurveyRow } from "../src/bridge/types";
import { tvProps } from "../test/fakes/fake-backend.mjs";
import { type Bed, type Session } from "./harness";
import {
  button,
  chooseProperty,
  connectByAddress,
  heading,
  id,
  next,
  startWizard,
  TV1,
  TV2,
  useWizardBed,
  WizardBed,
} from "./wizard-bed";

let bed: Bed;
let wb: WizardBed;
useWizardBed((started, pages) => {
  bed = started;
  wb = pages;
});
afterEach(() => {
  bed.mock.state.properties = [
    { id: "p-1", name: "Hotel Melati", property_type: "hotel" },
    { id: "p 2/b", name: "RS Harapan", property_type: "hospital" },
  ];
});

const nextButton = (s: Session) => button(s.page, id.common.next);
const calls = <C extends CommandName>(s: Session, cmd: C) => s.backend.argsOf(cmd);

describe("sign-in and property", () => {
  it("keeps the fields after a wrong password and signs in against the typed server", async () => {
    const s = await wb.open();
    s.backend.state.keychain = null;
    await s.page.goto(bed.pageUrl);
    await s.page.getByLabel(id.login.email).fill("tech@example.com");
    await s.page.getByLabel(id.login.password).fill("wrong");
    await s.page.getByText(id.login.server, { exact: true }).click();
    await s.page.getByRole("textbox", { name: id.login.server }).fill(`${bed.mockUrl}///`);
    await button(s.page, id.login.submit).click();
    await s.page.getByText(id.login.failed).waitFor();
    expect(await s.page.getByLabel(id.login.password).inputValue()).toBe("wrong");
    expect(await s.page.getByLabel(id.login.email).inputValue()).toBe("tech@example.com");
    await s.page.getByLabel(id.login.password).fill("hunter2-pass");
    await button(s.page, id.login.submit).click();
    await button(s.page, id.ws.tv.provisioning).waitFor();
    expect(bed.mock.requests("login").map((r) => [r.path, r.body.client])).toEqual([
      ["/staff/v1/auth/login", "installer"],
      ["/staff/v1/auth/login", "installer"],
    ]);
    expect(bed.mock.requests("me")).toHaveLength(1);
  });

  it("filters properties ignoring case, loads rooms, and refuses Next without a choice", async () => {
    const s = await wb.open();
    await startWizard(s, bed.pageUrl);
    expect(await nextButton(s).isDisabled()).toBe(true);
    expect(await button(s.page, id.common.back).isDisabled()).toBe(true);
    await s.page.getByRole("searchbox", { name: id.hotel.search }).fill("MELATI");
    expect(await s.page.getByRole("button", { name: /RS Harapan/ }).count()).toBe(0);
    // A failed rooms request changes nothing.
    bed.mock.fail("rooms", { status: 500 });
    await s.page.getByRole("button", { name: /Hotel Melati/ }).click();
    await expect.poll(() => bed.mock.requests("rooms").length).toBe(1);
    expect(await nextButton(s).isDisabled()).toBe(true);
    await chooseProperty(s.page);
    expect(bed.mock.requests("rooms").map((r) => r.path)).toEqual([
      "/installer/v1/properties/p-1/rooms",
      "/installer/v1/properties/p-1/rooms",
    ]);
    expect(await nextButton(s).isEnabled()).toBe(true);
  });

  it("says so when the account has no property", async () => {
    const s = await wb.open();
    bed.mock.state.properties = [];
    await startWizard(s, bed.pageUrl);
    await s.page.getByText(id.hotel.empty).waitFor();
    expect(await nextButton(s).isDisabled()).toBe(true);
  });
});

describe("survey", () => {
  const rows: SurveyRow[] = [
    { ip: "192.168.1.10", os: "android", status: "ready", model: "=SUM(A1)", brand: "Sony" },
    {
      ip: "192.168.1.9",
      os: "android",
      status: "has_google_account",
      name: "<img src=x onerror=alert(1)>",
      mac: "aa:bb:cc:dd:ee:ff",
    },
    { ip: "192.168.1.11", os: "android", status: "has_google_account", notes: "other_device_owner" },
    { ip: "192.168.1.7", os: "android", status: "needs_debug_auth", model: "BRAVIA 4K" },
  ];

  it("scans the typed ranges, saves twice with new keys, exports, and picks the ready TVs", async () => {
    const s = await wb.open();
    await startWizard(s, bed.pageUrl);
    await chooseProperty(s.page);
    await next(s.page, "survey");
    s.backend.state.survey = rows;
    await s.page.getByLabel(id.survey.ranges).fill("192.168.10.0/24; 10.0.0.10-10.0.0.80 ,,");
    await button(s.page, id.survey.scan).click();
    await s.page.getByText("<img src=x onerror=alert(1)>").waitFor();
    expect(await s.page.locator("main img").count()).toBe(0);
    expect(calls(s, "survey_scan")).toEqual([{ ranges: ["192.168.10.0/24", "10.0.0.10-10.0.0.80"] }]);
    const ips = await s.page
      .locator("tbody tr td:nth-child(2)")
      .evaluateAll((cells) => cells.map((c) => c.firstChild?.textContent));
    expect(ips).toEqual(["192.168.1.7", "192.168.1.9", "192.168.1.10", "192.168.1.11"]);
    await s.page.getByText(id.survey.noteStatus.other_device_owner).waitFor();
    await button(s.page, `${id.survey.pick} (2)`).waitFor();

    for (let i = 0; i < 2; i += 1) {
      await button(s.page, id.survey.saveCms).click();
      await s.page.getByText(id.survey.saved).waitFor();
    }
    const saves = bed.mock.requests("survey");
    expect(saves.map((r) => r.path)).toEqual([
      "/installer/v1/properties/p-1/surveys",
      "/installer/v1/properties/p-1/surveys",
    ]);
    expect(saves[0].idempotencyKey).not.toBe(saves[1].idempotencyKey);
    expect(saves[0].body).toEqual({
      summary: { ready: 1, needs_debug_auth: 1, has_google_account: 2 },
      devices: [rows[3], rows[1], rows[0], rows[2]],
    });

    await button(s.page, id.survey.exportCsv).click();
    const [saved] = calls(s, "report_save");
    await s.page
      .getByText(id.survey.exported.replace("{path}", `${s.backend.state.downloads}/${saved.fileName}`))
      .waitFor();
    expect(saved.fileName).toMatch(/^tarsel-survey-hotel-melati-\d{4}-\d\d-\d\d\.csv$/);
    expect(saved.fileName).toContain(new Date().toISOString().slice(0, 10));
    expect(saved.contents.startsWith("\uFEFFip,mac,")).toBe(true);
    expect(saved.contents.replace(/\r\n/g, "")).not.toMatch(/[\r\n]/);
    expect(saved.contents.endsWith("\r\n")).toBe(true);
    expect(saved.contents).toContain(",'=SUM(A1),");
    // A second export of the same day gets a name of its own.
    await button(s.page, id.survey.exportCsv).click();
    await s.page
      .getByText(
        id.survey.exported.replace(
          "{path}",
          `${s.backend.state.downloads}/${saved.fileName.replace(".csv", "-2.csv")}`,
        ),
      )
      .waitFor();

    // Unticking one leaves the other; picking moves to connect and replaces the listed entry.
    await s.page.getByLabel(`${id.survey.pick} 192.168.1.9`).uncheck();
    await button(s.page, `${id.survey.pick} (1)`).click();
    await heading(s.page, id.steps.connect).waitFor();
    await s.page.getByRole("heading", { name: `${id.connect.selected} (1)` }).waitFor();
    const listed = await s.page
      .getByRole("region", { name: `${id.connect.selected} (1)` })
      .locator("li .text-sm")
      .allTextContents();
    expect(listed).toEqual(["192.168.1.10:5555"]);
  });

  it("sends null for blank ranges, keeps the rows after a failed scan, and helps when nothing is found", async () => {
    const s = await wb.open();
    await startWizard(s, bed.pageUrl);
    await chooseProperty(s.page);
    await next(s.page, "survey");
    s.backend.state.survey = [];
    await s.page.getByLabel(id.survey.ranges).fill("   ");
    await button(s.page, id.survey.scan).click();
    await s.page.getByRole("region", { name: id.survey.emptyTitle }).waitFor();
    await s.page
      .getByText(id.scanHelp.scannedDevice.replace("{range}", "192.168.1.1–254").replace("{ip}", "192.168.1.5"))
      .waitFor();
    s.backend.state.survey = rows.slice(0, 1);
    await button(s.page, id.survey.scan).click();
    await button(s.page, `${id.survey.pick} (1)`).waitFor();
    s.backend.script("survey_scan", () => {
      throw "invalid range";
    });
    await button(s.page, id.survey.scan).click();
    await s.page.getByText(id.survey.scanFailed).waitFor();
    await button(s.page, `${id.survey.pick} (1)`).waitFor();
    expect(calls(s, "survey_scan").map((a) => a.ranges)).toEqual([null, null, null]);
    // From the survey Next leads to connect, Back to the property step.
    await button(s.page, id.common.back).click();
    await heading(s.page, id.steps.hotel).waitFor();
  });
});

describe("connect", () => {
  it("fetches the platform tools once before listing USB TVs", async () => {
    const s = await wb.open();
    s.backend.state.platform = { platform: "linux", usb: true, phoneUsb: false, adbReady: false };
    await startWizard(s, bed.pageUrl);
    // Plugged in after the console listed its TVs.
    s.backend.addTv({ serial: "R58M123", transport: "usb", state: "device", model: "Android TV" });
    s.backend.addTv({ serial: "R58M999", transport: "usb", state: "unauthorized" });
    await chooseProperty(s.page);
    await next(s.page, "survey");
    const before = s.backend.calls.length;
    s.backend.state.platform = { ...s.backend.state.platform, adbReady: false };
    await next(s.page, "connect");
    await s.page.getByText("R58M123", { exact: true }).waitFor();
    const seen = s.backend.calls
      .slice(before)
      .map((c) => c.cmd)
      .filter((c) => ["platform_info", "ensure_adb", "device_list"].includes(c));
    expect(seen).toEqual(["platform_info", "ensure_adb", "device_list"]);
    expect(await s.page.getByRole("button", { name: `${id.connect.connect} R58M999` }).isDisabled()).toBe(true);
    await s.page.getByRole("button", { name: `${id.connect.connect} Android TV` }).click();
    await s.page.getByRole("heading", { name: `${id.connect.selected} (1)` }).waitFor();
    expect(await s.page.getByRole("button", { name: `${id.connect.connect} Android TV` }).isDisabled()).toBe(true);
  });

  it("connects by address with auth progress, and words the failures", async () => {
    const s = await wb.open();
    s.backend.state.platform = { platform: "linux", usb: true, phoneUsb: false, adbReady: false };
    s.backend.script("ensure_adb", () => {
      throw "download failed: timeout";
    });
    await startWizard(s, bed.pageUrl);
    await chooseProperty(s.page);
    await next(s.page, "survey");
    const before = s.backend.calls.length;
    await next(s.page, "connect");
    await expect.poll(() => s.backend.calls.slice(before).some((c) => c.cmd === "ensure_adb")).toBe(true);
    await s.page.getByText(id.connect.adbDownloading).waitFor({ state: "detached" });
    expect(s.backend.calls.slice(before).some((c) => c.cmd === "device_list")).toBe(false);

    const field = s.page.getByLabel(id.connect.ip, { exact: true });
    for (const bad of ["192.168.01.20", "192.168.1.20:", "1.2.3.4:0", "tv.local"]) {
      await field.fill(bad);
      expect(await button(s.page, id.connect.connect).isDisabled()).toBe(true);
    }
    await field.fill("  192.168.1.7  ");
    expect(await field.inputValue()).toBe("192.168.1.7");

    let answer!: () => void;
    s.backend.script("device_connect", async (args, ctx) => {
      const target = `${args.ip}:${args.port}`;
      await ctx.emit("device://connect-progress", { target: "10.0.0.99:5555", stage: "auth_pending", waitSecs: 60 });
      await ctx.emit("device://connect-progress", { target, stage: "connecting", waitSecs: 60 });
      await new Promise<void>((ok) => (answer = ok));
      await ctx.emit("device://connect-progress", { target, stage: "auth_pending", waitSecs: 60 });
      await new Promise<void>((ok) => (answer = ok));
      return { serial: target, transport: "tcp", state: "device", model: "BRAVIA 4K" };
    });
    await button(s.page, id.connect.connect).click();
    await expect.poll(() => calls(s, "device_connect")).toEqual([{ ip: "192.168.1.7", port: 5555, waitSecs: null }]);
    // Another target's progress is not this call's.
    expect(await s.page.getByText(id.pairing.stages.auth).count()).toBe(0);
    answer();
    await s.page.getByText(id.pairing.stages.auth).waitFor();
    answer();
    await s.page.getByRole("heading", { name: `${id.connect.selected} (1)` }).waitFor();
    expect(await s.page.getByText(id.pairing.stages.auth).count()).toBe(0);
    const order = s.backend.calls
      .filter((c) => c.cmd === "device_connect" || String(c.args?.event).startsWith("device://"))
      .map((c) => c.cmd);
    expect(order).toEqual(["event_listen", "device_connect", "event_unlisten"]);

    s.backend.script("device_connect", () => {
      throw "unauthorized";
    });
    await field.fill("192.168.1.8:37145");
    await button(s.page, id.connect.connect).click();
    await s.page.getByText(id.pairing.errors.unauthorized).waitFor();
    s.backend.script("device_connect", () => {
      throw "connect failed: failed to connect to 192.168.1.8:5555";
    });
    await button(s.page, id.connect.connect).click();
    await s.page.getByText(id.connect.connectFailed).waitFor();
    expect(await field.inputValue()).toBe("192.168.1.8:37145");
  });

  it("lists scanned addresses, keeps a listed TV's button disabled, and refuses Next with only an unauthorized TV", async () => {
    const s = await wb.open();
    s.backend.state.lan = ["192.168.1.7", "192.168.1.8"];
    await startWizard(s, bed.pageUrl);
    await chooseProperty(s.page);
    await next(s.page, "survey");
    await next(s.page, "connect");
    s.backend.script("device_connect", (args) => ({
      serial: `${args.ip}:${args.port}`,
      transport: "tcp",
      state: "unauthorized",
    }));
    await button(s.page, id.connect.scan).click();
    await button(s.page, "192.168.1.7:5555").click();
    await s.page.getByText(`192.168.1.7:5555 · ${id.connect.unauthorized}`).waitFor();
    expect(await button(s.page, "192.168.1.7:5555").isDisabled()).toBe(true);
    expect(await button(s.page, "192.168.1.8:5555").isEnabled()).toBe(true);
    await s.page.getByText(id.hints.unauthorized).waitFor();
    expect(await nextButton(s).isDisabled()).toBe(true);
    s.backend.state.lan = [];
    await button(s.page, id.connect.scan).click();
    await s.page.getByRole("region", { name: id.connect.scanEmpty }).waitFor();
  });
});

describe("release and rooms", () => {
  async function toRelease(s: Session) {
    await startWizard(s, bed.pageUrl);
    await chooseProperty(s.page);
    await next(s.page, "survey");
    await next(s.page, "connect");
    await connectByAddress(s, [TV1, TV2]);
  }

  it("asks again only on retry, shows the code of a nameless release, and downloads it", async () => {
    const s = await wb.open();
    bed.mock.state.release = {
      ...bed.mock.state.release,
      version_name: null,
      url: "HTTPS://cdn.example.test/tarsel.apk",
    };
    await toRelease(s);
    bed.mock.fail("release", { status: 503 });
    await next(s.page, "release");
    await s.page.getByText(id.release.loadFailed).waitFor();
    await new Promise((ok) => setTimeout(ok, 200));
    expect(bed.mock.requests("release")).toHaveLength(1);
    await button(s.page, id.common.retry).click();
    await s.page.getByText("10500", { exact: true }).waitFor();
    expect(bed.mock.requests("release").map((r) => r.query)).toEqual([
      "channel=stable&property_id=p-1",
      "channel=stable&property_id=p-1",
    ]);
    await s.page.getByText(`${"a".repeat(16)}…`).waitFor();
    // Next is allowed before the download.
    expect(await nextButton(s).isEnabled()).toBe(true);
    s.backend.script("apk_fetch", () => {
      throw "sha256 mismatch";
    });
    await button(s.page, id.release.download).click();
    await s.page.getByText(id.release.mismatch).waitFor();
    s.backend.script("apk_fetch", (args) => `/cache/${args.sha256}.apk`);
    await button(s.page, id.release.download).click();
    await s.page.getByText(id.release.verified).waitFor();
    expect(calls(s, "apk_fetch")[1]).toEqual({
      url: "https://cdn.example.test/tarsel.apk",
      sha256: "a".repeat(64),
      size: 1234,
      version: "10500",
    });
    bed.mock.state.release = { ...bed.mock.state.release, version_name: "1.5.0", url: "/files/tarsel-1.5.0.apk" };
  });

  it("gives each room to one TV and refuses Next until every TV has one", async () => {
    const s = await wb.open();
    await toRelease(s);
    await next(s.page, "release");
    await s.page.getByText("1.5.0", { exact: true }).waitFor();
    await next(s.page, "rooms");
    const first = s.page.getByLabel(`${TV1.model} · ${TV1.serial}`);
    const second = s.page.getByLabel(`${TV2.model} · ${TV2.serial}`);
    const choices = (select: typeof first) => select.locator("option").allTextContents();
    expect(await choices(second)).toEqual([id.rooms.choose, "101 · Deluxe", `9 (${id.rooms.hasDevice})`]);
    await s.page.getByText(`102: ${id.rooms.notCovered}`).waitFor();
    await first.selectOption("r-101");
    expect(await choices(second)).toEqual([id.rooms.choose, `9 (${id.rooms.hasDevice})`]);
    expect(await nextButton(s).isDisabled()).toBe(true);
    await second.selectOption("r-9");
    expect(await nextButton(s).isEnabled()).toBe(true);
    await first.selectOption("");
    expect(await choices(second)).toEqual([id.rooms.choose, "101 · Deluxe", `9 (${id.rooms.hasDevice})`]);
    expect(await nextButton(s).isDisabled()).toBe(true);
  });

  it("offers only the empty choice without an installable room", async () => {
    const s = await wb.open();
    bed.mock.state.rooms["p-1"] = [{ id: "r-102", number: "102", installable: false, devices: [] }];
    s.backend.state.props[TV1.serial] = tvProps(TV1.serial);
    await startWizard(s, bed.pageUrl);
    await chooseProperty(s.page);
    await next(s.page, "survey");
    await next(s.page, "connect");
    await connectByAddress(s, [TV1]);
    await next(s.page, "release");
    await s.page.getByText("1.5.0", { exact: true }).waitFor();
    await next(s.page, "rooms");
    expect(await s.page.getByLabel(`${TV1.model} · ${TV1.serial}`).locator("option").allTextContents()).toEqual([
      id.rooms.choose,
    ]);
    expect(await nextButton(s).isDisabled()).toBe(true);
  });
});
