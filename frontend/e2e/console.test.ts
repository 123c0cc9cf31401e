import { describe, expect, it } from "vitest";
import { type Bed } from "./harness";
import { callsOf, confirm, deliverAtOnce, gate, listTvs, openTab, storedHistory, tv } from "./console-bed";
import { expectAboveFooter } from "./layout";
import { button, heading, id, useWizardBed, WizardBed } from "./wizard-bed";

let bed: Bed;
let wb: WizardBed;
useWizardBed((started, pages) => {
  bed = started;
  wb = pages;
});

const card = (s: { page: import("playwright-core").Page }, name: string) =>
  s.page.getByRole("region", { name, exact: true });

describe("start-up", () => {
  it("fetches the platform tools once, lists the USB TVs and reads the active TV's overview", async () => {
    const s = await wb.open();
    listTvs(s, [tv(7, "BRAVIA 4K"), tv(8, "Philips")]);
    s.backend.state.platform = { ...s.backend.state.platform, adbReady: false };
    await s.page.goto(bed.pageUrl);
    await s.page.getByText("Philips", { exact: true }).waitFor();
    await openTab(s.page, "install");
    await card(s, "BRAVIA 4K").waitFor();
    expect(
      s.backend.calls.filter((c) => ["platform_info", "ensure_adb", "device_list"].includes(c.cmd)).map((c) => c.cmd),
    ).toEqual(["platform_info", "ensure_adb", "device_list"]);
    expect(callsOf(s, "device_overview")).toEqual([{ serial: "192.168.1.7:5555" }]);
    // Back from the install tab to the TV tab and again: no second fetch.
    await openTab(s.page, "tv");
    expect(callsOf(s, "ensure_adb")).toHaveLength(1);
  });

  it("shows an empty console when the platform tools cannot be fetched, and records why", async () => {
    const s = await wb.open();
    listTvs(s, [tv(7)]);
    s.backend.state.platform = { ...s.backend.state.platform, adbReady: false };
    s.backend.script("ensure_adb", () => {
      throw "download failed: connection refused";
    });
    await s.page.goto(bed.pageUrl);
    await s.page.getByText(id.ws.noDevice).waitFor();
    await expect.poll(() => callsOf(s, "ensure_adb").length).toBe(1);
    expect(callsOf(s, "device_list")).toEqual([]);
    await s.page.getByText(id.diag.more).click();
    await button(s.page, id.diag.copy).click();
    await s.page.getByText(id.diag.copied).waitFor();
    const text: string = await s.page.evaluate(() => navigator.clipboard.readText());
    expect(text).toMatch(/\d\d:\d\d:\d\d adb: download failed: connection refused/);
  });
});

describe("the active TV's overview", () => {
  it("shows the TV activated last, whichever reply comes first, and says so while its overview is read", async () => {
    const s = await wb.open();
    const [a, b] = [tv(7, "Lobby TV"), tv(8, "Room 101 TV")];
    listTvs(s, [a, b]);
    s.backend.state.apps[a.serial] = {
      installed: { versionName: "1.4.0", versionCode: 10400 },
      isOurs: false,
      recorded: null,
      deviceOwner: false,
    };
    const gates = { [a.serial]: [] as Array<() => void>, [b.serial]: [] as Array<() => void> };
    let holding = false;
    s.backend.script("device_overview", async (args, ctx) => {
      if (holding) {
        const g = gate();
        gates[args.serial].push(g.open);
        await g.opened;
      }
      return {
        serial: args.serial,
        name: args.serial === a.serial ? "Lobby TV" : "Room 101 TV",
        model: "BRAVIA",
        androidVersion: "11",
        sdk: 30,
        ip: args.serial.split(":")[0],
        installed: ctx.state.apps[args.serial]?.installed ?? null,
        launcher: { current: null, isOurs: false, recorded: null, deviceOwner: false },
      };
    });
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "install");
    await card(s, "Lobby TV").waitFor();
    holding = true;
    // A's overview read again and held; then B is chosen and its read held too.
    await s.page.getByRole("button", { name: id.ws.refresh }).click();
    await openTab(s.page, "tv");
    await s.page
      .getByRole("listitem")
      .filter({ hasText: b.serial })
      .getByRole("button", { name: id.ws.tv.use })
      .click();
    await openTab(s.page, "install");
    await expect.poll(() => [gates[a.serial].length, gates[b.serial].length]).toEqual([1, 1]);
    // Until B answers, the card names B as being read, A's card and its actions are gone,
    // and every button that would act on a TV waits.
    const reading = s.page.getByRole("status").filter({ hasText: id.ws.reading.replace("{name}", "Room 101 TV") });
    await reading.getByText(id.ws.readingHelp).waitFor();
    expect(await card(s, "Lobby TV").count()).toBe(0);
    for (const name of [id.ws.uninstall, id.ws.install]) expect(await button(s.page, name).count()).toBe(0);
    expect(await s.page.getByRole("switch", { name: id.ws.launcherTitle }).count()).toBe(0);
    await openTab(s.page, "control");
    await reading.waitFor();
    for (const name of [id.ws.control.reboot, id.ws.control.openApp, id.ws.control.takeScreenshot])
      expect(await button(s.page, name).isDisabled()).toBe(true);
    await openTab(s.page, "remote");
    await reading.waitFor();
    expect(await button(s.page, id.ws.remote.keys.home).isDisabled()).toBe(true);
    await openTab(s.page, "install");
    gates[b.serial][0]();
    await card(s, "Room 101 TV").waitFor();
    gates[a.serial][0]();
    await s.page.waitForTimeout(200);
    await card(s, "Room 101 TV").waitFor();
    expect(await card(s, "Lobby TV").count()).toBe(0);
    expect(callsOf(s, "device_overview")).toHaveLength(3);
    await button(s.page, id.ws.install).waitFor();
    await openTab(s.page, "control");
    await expect.poll(() => button(s.page, id.ws.control.reboot).isDisabled()).toBe(false);
  });

  it("records a network TV without overview by its address and serial", async () => {
    const s = await wb.open();
    listTvs(s, [{ serial: "10.0.0.5:5555", transport: "tcp", state: "device" }]);
    s.backend.script("device_overview", () => {
      throw "device offline";
    });
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "install");
    await s.page.getByText(id.ws.loadFailed).waitFor();
    // Single mode shows neither the cards nor the install button without an overview.
    expect(await s.page.getByRole("button", { name: id.ws.install }).count()).toBe(0);
    await button(s.page, id.ws.multi).click();
    await button(s.page, id.ws.batch.launcherOn).click();
    await s.page.getByText(id.ws.codes.not_installed).waitFor();
    const [entry] = await storedHistory(s.page);
    expect(entry).toMatchObject({
      serial: "10.0.0.5:5555",
      ip: "10.0.0.5",
      deviceName: "10.0.0.5:5555",
      action: "launcher_on",
      result: "failed",
      code: "not_installed",
    });
  });
});

describe("install tab, one TV", () => {
  it("brings each new result into view above the footer on a small window", async () => {
    const s = await wb.open({ width: 360, height: 600 });
    listTvs(s, [tv(7, "Lobby TV")]);
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "install");
    await s.page.getByRole("combobox", { name: id.ws.apk.property }).selectOption({ label: "Hotel Melati" });
    await button(s.page, id.ws.apk.download).click();
    await s.page.getByText(id.ws.apk.verified).waitFor();
    const footer = s.page.getByRole("navigation", { name: id.ws.back }).locator("..");
    await button(s.page, id.ws.install).click();
    await expectAboveFooter(s.page, s.page.getByRole("status").filter({ hasText: id.ws.done.install }), footer);
    await s.page.evaluate(() => window.scrollTo(0, 0));
    await s.page.getByRole("switch", { name: id.ws.launcherTitle }).click();
    await expectAboveFooter(s.page, s.page.getByRole("status").filter({ hasText: id.ws.done.launcher_on }), footer);
    await s.page.evaluate(() => window.scrollTo(0, 0));
    await button(s.page, id.ws.uninstall).click();
    await confirm(s.page, id.ws.uninstallTitle.replace("{name}", "Lobby TV"), id.ws.uninstallConfirm);
    await expectAboveFooter(s.page, s.page.getByRole("status").filter({ hasText: id.ws.done.uninstall }), footer);
  });

  it("downloads the release, installs, switches the launcher and removes, each recorded", async () => {
    const s = await wb.open();
    listTvs(s, [tv(7, "Lobby TV")]);
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "install");
    await card(s, "Lobby TV").waitFor();
    await s.page.getByRole("combobox", { name: id.ws.apk.property }).selectOption({ label: "Hotel Melati" });
    await button(s.page, id.ws.apk.download).click();
    await s.page.getByText(id.ws.apk.verified).waitFor();
    expect(bed.mock.log.map((r) => r.route).filter((r) => r === "rooms" || r === "release")).toEqual([
      "rooms",
      "release",
    ]);
    expect(bed.mock.requests("release")[0].query).toBe("channel=stable&property_id=p-1");
    expect(callsOf(s, "apk_fetch")).toEqual([
      { url: `${bed.mockUrl}/files/tarsel-1.5.0.apk`, sha256: "a".repeat(64), size: 1234, version: "1.5.0" },
    ]);
    await s.page.getByText(id.ws.relText.not_installed).waitFor();
    await s.page.getByText(id.ws.help.not_installed).waitFor();

    await button(s.page, id.ws.install).click();
    await s.page.getByText(id.ws.done.install).waitFor();
    await s.page.getByText(id.ws.relText.same).waitFor();
    expect(callsOf(s, "app_install")).toEqual([
      {
        serial: "192.168.1.7:5555",
        apkPath: `${s.backend.state.apkCache}/${"a".repeat(64)}.apk`,
        sha256: "a".repeat(64),
        versionCode: 10500,
      },
    ]);

    await s.page.getByRole("switch", { name: id.ws.launcherTitle }).click();
    await s.page.getByText(id.ws.done.launcher_on).waitFor();
    expect(callsOf(s, "launcher_set")).toEqual([{ serial: "192.168.1.7:5555", on: true }]);
    expect(await s.page.getByRole("switch", { name: id.ws.launcherTitle }).isChecked()).toBe(true);

    await button(s.page, id.ws.uninstall).click();
    const title = id.ws.uninstallTitle.replace("{name}", "Lobby TV");
    // Cancel first: nothing is sent.
    await s.page.getByRole("dialog", { name: title }).getByRole("button", { name: id.common.cancel }).click();
    expect(callsOf(s, "app_uninstall")).toEqual([]);
    await button(s.page, id.ws.uninstall).click();
    await confirm(s.page, title, id.ws.uninstallConfirm);
    await s.page.getByText(id.ws.done.uninstall).waitFor();
    await s.page.getByText(id.ws.relText.not_installed).waitFor();
    expect(await s.page.getByRole("switch", { name: id.ws.launcherTitle }).isDisabled()).toBe(true);

    const history = await storedHistory(s.page);
    expect(history.map((e) => [e.action, e.result, e.version ?? null])).toEqual([
      ["uninstall", "ok", null],
      ["launcher_on", "ok", null],
      ["install", "ok", "1.5.0 (10500)"],
    ]);
    await openTab(s.page, "history");
    const items = s.page.getByRole("list", { name: id.ws.nav.history }).getByRole("listitem");
    await expect.poll(() => items.count()).toBe(3);
    await items.first().getByText(id.ws.history.actions.uninstall, { exact: true }).waitFor();
  });

  it("shows a warning outcome as success, a thrown install as failed, and retries a failed rooms or release request only when asked", async () => {
    const s = await wb.open();
    listTvs(s, [tv(7, "Lobby TV")]);
    s.backend.state.apps[tv(7).serial] = {
      installed: { versionName: "1.6.0", versionCode: 10600 },
      isOurs: false,
      recorded: "com.vendor.home/.Main",
      deviceOwner: false,
    };
    s.backend.script("launcher_set", (args) => ({ serial: args.serial, status: "warn", code: "home_not_set" }));
    s.backend.script("app_install", () => {
      throw "APK is not a verified cache entry";
    });
    bed.mock.fail("rooms", { status: 500 });
    bed.mock.fail("release", { status: 503 });
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "install");
    await s.page.getByText(id.ws.launcherRecorded.replace("{name}", "com.vendor.home")).waitFor();
    await s.page.getByRole("combobox", { name: id.ws.apk.property }).selectOption({ label: "Hotel Melati" });
    // Rooms first, then the release: each failure waits for Retry, which repeats that request.
    await s.page.getByText(id.ws.apk.loadFailed).waitFor();
    await s.page.waitForTimeout(300);
    expect([bed.mock.requests("rooms").length, bed.mock.requests("release").length]).toEqual([1, 0]);
    await button(s.page, id.common.retry).click();
    await expect.poll(() => bed.mock.requests("release").length).toBe(1);
    await s.page.getByText(id.ws.apk.loadFailed).waitFor();
    await s.page.waitForTimeout(300);
    expect(bed.mock.requests("release")).toHaveLength(1);
    expect(bed.mock.requests("rooms")).toHaveLength(2);
    await button(s.page, id.common.retry).click();
    await button(s.page, id.ws.apk.download).click();
    await s.page.getByText(id.ws.relText.tv_newer).waitFor();
    expect(bed.mock.requests("release")).toHaveLength(2);
    await s.page.getByText(id.ws.help.tv_newer).waitFor();

    await s.page.getByRole("switch", { name: id.ws.launcherTitle }).click();
    await s.page.getByRole("status").filter({ hasText: id.ws.codes.home_not_set }).waitFor();
    await button(s.page, id.ws.install).click();
    await s.page.getByRole("alert").filter({ hasText: id.ws.codes.unknown }).waitFor();
    const history = await storedHistory(s.page);
    expect(history.map((e) => [e.action, e.result, e.code ?? null, e.version ?? null])).toEqual([
      ["install", "failed", "unknown", null],
      ["launcher_on", "warn", "home_not_set", null],
    ]);
  });

  it("takes the property chosen last when an earlier choice's rooms answer later", async () => {
    const s = await wb.open();
    listTvs(s, [tv(7, "Lobby TV")]);
    bed.mock.fail("rooms", { hold: true });
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "install");
    const property = s.page.getByRole("combobox", { name: id.ws.apk.property });
    await property.selectOption({ label: "Hotel Melati" });
    await expect.poll(() => bed.mock.held()).toEqual(["rooms"]);
    await property.selectOption({ label: "RS Harapan" });
    await expect.poll(() => bed.mock.requests("release").length).toBe(1);
    bed.mock.releaseHeld("rooms");
    await expect.poll(() => bed.mock.requests("rooms").length).toBe(2);
    await button(s.page, id.ws.apk.download).waitFor();
    expect(await property.locator("option:checked").textContent()).toBe("RS Harapan");
    expect(bed.mock.requests("release").map((r) => new URLSearchParams(r.query).get("property_id"))).toEqual(["p 2/b"]);
  });
});

describe("install tab, several TVs", () => {
  it("records each TV once from its event or the reply; a TV neither names keeps waiting", async () => {
    const s = await wb.open();
    const tvs = [tv(7), tv(8), tv(9)];
    listTvs(s, tvs);
    s.backend.script("workspace_batch", async (args, ctx) => {
      await ctx.emit("workspace://action", { outcome: { serial: tvs[1].serial, status: "ok" }, batchId: args.batchId });
      return [
        { serial: tvs[1].serial, status: "ok" },
        { serial: tvs[0].serial, status: "fail", code: "device_owner_pins_home" },
      ];
    });
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "install");
    await button(s.page, id.ws.multi).click();
    await s.page.getByRole("checkbox", { name: id.ws.batch.selectAll }).check();
    await s.page.getByText(id.ws.batch.selected.replace("{n}", "3")).waitFor();
    await s.page.getByRole("combobox", { name: id.install.concurrency }).selectOption("2");
    await button(s.page, id.ws.batch.launcherOff).click();
    await s.page.getByText(id.ws.codes.device_owner_pins_home).waitFor();
    expect(callsOf(s, "workspace_batch")).toEqual([
      {
        serials: tvs.map((t) => t.serial),
        action: { type: "launcher_off" },
        concurrency: 2,
        batchId: expect.any(String),
      },
    ]);
    const subscribed = s.backend.calls.findIndex(
      (c) => c.cmd === "event_listen" && c.args.event === "workspace://action",
    );
    expect(subscribed).toBeLessThan(s.backend.calls.findIndex((c) => c.cmd === "workspace_batch"));
    await expect.poll(() => s.backend.subscriptions.size).toBe(0);
    const rows = s.page.getByRole("list", { name: id.ws.multi }).getByRole("listitem");
    await rows.filter({ hasText: tvs[2].serial }).getByRole("status", { name: id.ws.batch.pending }).waitFor();
    expect(await rows.filter({ hasText: tvs[1].serial }).getByText(id.ws.batch.ok, { exact: true }).count()).toBe(1);
    expect((await storedHistory(s.page)).map((e) => [e.serial, e.result])).toEqual([
      [tvs[0].serial, "failed"],
      [tvs[1].serial, "ok"],
    ]);
  });

  it("keeps a running batch across tab changes: no second batch beside it, and only its own outcome counts", async () => {
    const s = await wb.open();
    const target = tv(7);
    listTvs(s, [target]);
    const hang = gate();
    s.backend.script("workspace_batch", async (args, ctx) => {
      await hang.opened;
      // Another call's event for the same TV reaches every subscriber; it is not this batch's.
      await ctx.emit("workspace://action", {
        outcome: { serial: target.serial, status: "ok" },
        batchId: "another-call",
      });
      await ctx.emit("workspace://action", {
        outcome: { serial: target.serial, status: "fail", code: "timeout" },
        batchId: args.batchId,
      });
      return [{ serial: target.serial, status: "fail", code: "timeout" }];
    });
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "install");
    await button(s.page, id.ws.multi).click();
    await s.page.getByRole("combobox", { name: id.ws.apk.property }).selectOption({ label: "Hotel Melati" });
    await button(s.page, id.ws.apk.download).click();
    await s.page.getByText(id.ws.apk.verified).waitFor();
    await button(s.page, id.ws.batch.launcherOn).click();
    await expect.poll(() => callsOf(s, "workspace_batch").length).toBe(1);
    await openTab(s.page, "remote");
    await openTab(s.page, "install");
    // Back on the tab, the batch still runs: its TV waits, and nothing can start beside it.
    const rows = s.page.getByRole("list", { name: id.ws.multi }).getByRole("listitem");
    await rows.getByRole("status", { name: id.ws.batch.pending }).waitFor();
    for (const name of [id.ws.batch.installAll.replace("{n}", "1"), id.ws.batch.launcherOn, id.ws.batch.launcherOff]) {
      expect(await button(s.page, name).isDisabled()).toBe(true);
    }
    hang.open();
    await rows.getByText(id.ws.batch.failed, { exact: true }).waitFor();
    await rows.getByText(id.ws.codes.timeout).waitFor();
    expect(callsOf(s, "workspace_batch")).toHaveLength(1);
    expect((await storedHistory(s.page)).map((e) => [e.action, e.result, e.code])).toEqual([
      ["launcher_on", "failed", "timeout"],
    ]);
    expect(await button(s.page, id.ws.batch.installAll.replace("{n}", "1")).isDisabled()).toBe(false);
  });

  it("lists a selected TV that went offline with its state, so the count matches the rows", async () => {
    const s = await wb.open();
    const tvs = [tv(7), tv(8), tv(9)];
    listTvs(s, tvs);
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "install");
    await button(s.page, id.ws.multi).click();
    await s.page.getByRole("checkbox", { name: id.ws.batch.selectAll }).check();
    await openTab(s.page, "tv");
    s.backend.addTv({ ...tvs[1], state: "offline" });
    await button(s.page, id.connect.refresh).click();
    await s.page.getByText(`${tvs[1].serial} · ${id.connect.offline}`).waitFor();
    await openTab(s.page, "install");
    await s.page.getByText(id.ws.batch.selected.replace("{n}", "3")).waitFor();
    const rows = s.page.getByRole("list", { name: id.ws.multi }).getByRole("listitem");
    expect(await rows.count()).toBe(3);
    const offline = rows.filter({ hasText: tvs[1].serial });
    await offline.getByText(id.connect.offline).waitFor();
    expect(await offline.getByRole("checkbox").isDisabled()).toBe(true);
    expect(await offline.getByRole("checkbox").isChecked()).toBe(true);
  });

  it("marks every TV that had not reported as failed when the batch call fails", async () => {
    const s = await wb.open();
    const tvs = [tv(7), tv(8), tv(9)];
    listTvs(s, tvs);
    s.backend.script("workspace_batch", async (args, ctx) => {
      await ctx.emit("workspace://action", { outcome: { serial: tvs[2].serial, status: "ok" }, batchId: args.batchId });
      throw "adb not ready";
    });
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "install");
    await button(s.page, id.ws.multi).click();
    await s.page.getByRole("checkbox", { name: id.ws.batch.selectAll }).check();
    await button(s.page, id.ws.batch.uninstallAll.replace("{n}", "3")).click();
    await confirm(s.page, id.ws.batch.uninstallTitle.replace("{n}", "3"), id.ws.uninstallConfirm);
    await expect.poll(async () => (await storedHistory(s.page)).length).toBe(3);
    expect((await storedHistory(s.page)).map((e) => [e.serial, e.action, e.result, e.code ?? null])).toEqual([
      [tvs[1].serial, "uninstall", "failed", "unknown"],
      [tvs[0].serial, "uninstall", "failed", "unknown"],
      [tvs[2].serial, "uninstall", "ok", null],
    ]);
  });

  it("keeps all eight outcomes of one burst while the technician is in the wizard", async () => {
    const s = await wb.open();
    const tvs = Array.from({ length: 8 }, (_, i) => tv(10 + i));
    listTvs(s, tvs);
    const release = gate();
    s.backend.script("workspace_batch", async (args) => {
      await release.opened;
      const outcomes = (args.serials as string[]).map((serial) => ({ serial, status: "ok" as const }));
      // Every event in one task of the page, then the reply right after.
      await deliverAtOnce(
        s,
        "workspace://action",
        outcomes.map((outcome) => ({ outcome, batchId: args.batchId })),
      );
      return outcomes;
    });
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "install");
    await button(s.page, id.ws.multi).click();
    await s.page.getByRole("checkbox", { name: id.ws.batch.selectAll }).check();
    await s.page.getByRole("combobox", { name: id.ws.apk.property }).selectOption({ label: "Hotel Melati" });
    await button(s.page, id.ws.apk.download).click();
    await button(s.page, id.ws.batch.installAll.replace("{n}", "8")).click();
    await expect.poll(() => callsOf(s, "workspace_batch").length).toBe(1);
    await openTab(s.page, "tv");
    await button(s.page, id.ws.tv.provisioning).click();
    await heading(s.page, id.steps.hotel).waitFor();
    release.open();
    await expect.poll(async () => (await storedHistory(s.page)).length).toBe(8);
    await button(s.page, id.ws.back).click();
    await openTab(s.page, "history");
    const items = s.page.getByRole("list", { name: id.ws.nav.history }).getByRole("listitem");
    await expect.poll(() => items.count()).toBe(8);
    const history = await storedHistory(s.page);
    expect(new Set(history.map((e) => e.serial))).toEqual(new Set(tvs.map((t) => t.serial)));
    expect(history.every((e) => e.action === "install" && e.version === "1.5.0 (10500)")).toBe(true);
  });
});
