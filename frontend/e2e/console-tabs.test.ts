import { describe, expect, it } from "vitest";
import { type Bed } from "./harness";
import { callsOf, confirm, gate, listTvs, openTab, storedHistory, tv } from "./console-bed";
import { button, en, id, useWizardBed, WizardBed } from "./wizard-bed";
import { ONE_PIXEL_PNG } from "../test/fakes/fake-backend.mjs";

let bed: Bed;
let wb: WizardBed;
useWizardBed((started, pages) => {
  bed = started;
  wb = pages;
});

describe("remote tab", () => {
  it("sends keys and sendable text, and records neither", async () => {
    const s = await wb.open();
    listTvs(s, [tv(7, "Lobby TV")]);
    let keyFails = false;
    s.backend.script("remote_key", (args) =>
      keyFails ? { serial: args.serial, status: "fail", code: "offline" } : { serial: args.serial, status: "ok" },
    );
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "remote");
    await s.page.getByRole("region", { name: "Lobby TV" }).waitFor();
    const pad = s.page.getByRole("group", { name: "D-pad" });
    await pad.getByRole("button", { name: id.ws.remote.keys.up }).click();
    await pad.getByRole("button", { name: id.ws.remote.keys.ok }).click();
    // Volume and channel keys stand under visible captions of their own.
    for (const [column, keys] of [
      [id.ws.remote.volume, ["volume_up", "volume_down"]],
      [id.ws.remote.channel, ["channel_up", "channel_down"]],
    ] as const) {
      const group = s.page.getByRole("group", { name: column });
      await group.getByText(column, { exact: true }).waitFor();
      for (const k of keys) await group.getByRole("button", { name: id.ws.remote.keys[k] }).waitFor();
    }
    await s.page
      .getByRole("group", { name: id.ws.remote.volume })
      .getByRole("button", { name: id.ws.remote.keys.volume_up })
      .click();
    await expect
      .poll(() => callsOf(s, "remote_key"))
      .toEqual([
        { serial: "192.168.1.7:5555", key: "up" },
        { serial: "192.168.1.7:5555", key: "ok" },
        { serial: "192.168.1.7:5555", key: "volume_up" },
      ]);
    keyFails = true;
    await button(s.page, id.ws.remote.keys.home).click();
    await s.page.getByRole("alert").filter({ hasText: id.ws.codes.offline }).waitFor();

    const field = s.page.getByRole("textbox", { name: id.ws.remote.text });
    const send = button(s.page, id.ws.remote.send);
    expect(await send.isDisabled()).toBe(true);
    await s.page.getByText(id.ws.remote.textHelp).waitFor();
    for (const bad of ['say "hi"', "it's", "a\\b", "tick`", "café"]) {
      await field.fill(bad);
      await s.page.getByText(id.ws.codes.invalid_text).waitFor();
      expect(await send.isDisabled()).toBe(true);
    }
    // The field takes no more than 200 characters.
    await field.fill("x".repeat(201));
    expect((await field.inputValue()).length).toBe(200);
    expect(await send.isDisabled()).toBe(false);
    await field.fill("guest-wifi 5G");
    await send.click();
    await expect.poll(() => field.inputValue()).toBe("");
    expect(callsOf(s, "remote_text")).toEqual([{ serial: "192.168.1.7:5555", text: "guest-wifi 5G" }]);
    expect(await s.page.getByRole("alert").count()).toBe(0);
    expect(await storedHistory(s.page)).toEqual([]);
  });

  it("disables every key and the field without an overview", async () => {
    const s = await wb.open();
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "remote");
    await s.page.getByText(id.ws.noDevice).waitFor();
    expect(await button(s.page, id.ws.remote.keys.power).isDisabled()).toBe(true);
    expect(await s.page.getByRole("textbox", { name: id.ws.remote.text }).isDisabled()).toBe(true);
    await button(s.page, id.ws.goTv).click();
    await s.page.getByRole("heading", { name: id.ws.nav.tv, level: 1 }).waitFor();
  });
});

describe("control tab", () => {
  it("restarts only after the confirmation, takes screenshots and shows the device information", async () => {
    const s = await wb.open();
    listTvs(s, [tv(7, "Lobby TV")]);
    s.backend.script("device_control", (args) => ({
      serial: args.serial,
      status: args.action === "reboot" ? "warn" : "ok",
      code: "launch_failed",
    }));
    let shotFails = false;
    s.backend.script("device_screenshot", (_args, ctx) => {
      if (shotFails) throw "screencap failed";
      void ctx;
      return "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
    });
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "control");
    const info = s.page.getByRole("region", { name: id.ws.control.info });
    await info.getByText("Sony Lobby TV").waitFor();
    await info.getByText(id.ws.control.storageOf.replace("{free}", "477 MB").replace("{total}", "8.0 GB")).waitFor();
    await info.getByText("11 (SDK 30)").waitFor();
    await info.getByText("a4:5e:60:00:11:22").waitFor();

    await button(s.page, id.ws.control.reboot).click();
    const title = id.ws.control.rebootTitle.replace("{name}", "Lobby TV");
    await s.page.getByRole("dialog", { name: title }).getByRole("button", { name: id.common.cancel }).click();
    expect(callsOf(s, "device_control")).toEqual([]);
    await button(s.page, id.ws.control.reboot).click();
    await confirm(s.page, title, id.ws.control.reboot);
    await s.page.getByText(id.ws.done.control).waitFor();
    await button(s.page, id.ws.control.clearCache).click();
    await expect
      .poll(() => callsOf(s, "device_control"))
      .toEqual([
        { serial: "192.168.1.7:5555", action: "reboot" },
        { serial: "192.168.1.7:5555", action: "clear_cache" },
      ]);
    await expect
      .poll(async () => (await storedHistory(s.page)).map((e) => [e.action, e.result]))
      .toEqual([
        ["clear_cache", "ok"],
        ["reboot", "warn"],
      ]);

    await button(s.page, id.ws.control.takeScreenshot).click();
    const image = s.page.getByRole("img", { name: id.ws.control.screenshotAlt.replace("{name}", "Lobby TV") });
    await image.waitFor();
    expect(await image.evaluate((img) => (img as HTMLImageElement).naturalWidth)).toBe(1);
    shotFails = true;
    await button(s.page, id.ws.control.takeScreenshot).click();
    await s.page.getByRole("alert").filter({ hasText: id.ws.codes.unknown }).waitFor();
    expect(await image.count()).toBe(1);
    expect(callsOf(s, "device_screenshot")).toHaveLength(2);
  });

  it("drops the previous TV's screenshot and information when another TV's overview arrives", async () => {
    const s = await wb.open();
    listTvs(s, [tv(7, "Lobby TV"), tv(8, "Bar TV")]);
    const bOverview = gate();
    s.backend.script("device_overview", async (args, ctx) => {
      if (args.serial === "192.168.1.8:5555") await bOverview.opened;
      void ctx;
      const model = args.serial === "192.168.1.8:5555" ? "Bar TV" : "Lobby TV";
      return {
        serial: args.serial,
        name: model,
        model,
        androidVersion: "11",
        sdk: 30,
        ip: null,
        installed: null,
        launcher: { current: null, isOurs: false, recorded: null, deviceOwner: false },
      };
    });
    s.backend.script("device_details", (args) => {
      if (args.serial === "192.168.1.8:5555") throw "device offline";
      return {
        name: "Lobby TV",
        manufacturer: "",
        model: "Lobby TV",
        androidVersion: "11",
        sdk: 30,
        storageFreeBytes: null,
        storageTotalBytes: 1,
        ip: "",
        mac: "",
      };
    });
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "control");
    await s.page.getByRole("region", { name: "Lobby TV" }).waitFor();
    const info = s.page.getByRole("region", { name: id.ws.control.info });
    await info.getByText("Lobby TV").waitFor();
    // Unreadable storage, ip and MAC each say so.
    expect(await info.getByText(id.ws.control.unreadable, { exact: true }).count()).toBe(3);
    await button(s.page, id.ws.control.takeScreenshot).click();
    await s.page.getByRole("img", { name: /Lobby TV/ }).waitFor();
    // A second screenshot of A is still on its way when B is chosen.
    const lateShot = gate();
    s.backend.script("device_screenshot", async () => {
      await lateShot.opened;
      return ONE_PIXEL_PNG;
    });
    await button(s.page, id.ws.control.takeScreenshot).click();
    await expect.poll(() => callsOf(s, "device_screenshot").length).toBe(2);
    await openTab(s.page, "tv");
    await s.page
      .getByRole("listitem")
      .filter({ hasText: "192.168.1.8:5555" })
      .getByRole("button", { name: id.ws.tv.use })
      .click();
    // B's overview is still on its way: A's screenshot and information are gone, and the card names B.
    await openTab(s.page, "control");
    await s.page
      .getByRole("status")
      .filter({ hasText: id.ws.reading.replace("{name}", "Bar TV") })
      .waitFor();
    expect(await s.page.locator("img[src^='data:image/png']").count()).toBe(0);
    bOverview.open();
    await s.page.getByRole("region", { name: "Bar TV" }).waitFor();
    await expect
      .poll(() => callsOf(s, "device_details").map((a) => a.serial))
      .toEqual(["192.168.1.7:5555", "192.168.1.8:5555"]);
    lateShot.open();
    await expect.poll(() => button(s.page, id.ws.control.takeScreenshot).isEnabled()).toBe(true);
    expect(await s.page.locator("img[src^='data:image/png']").count()).toBe(0);
    expect(await info.getByText(id.ws.control.model).count()).toBe(0);
    expect(callsOf(s, "device_screenshot").map((a) => a.serial)).toEqual(["192.168.1.7:5555", "192.168.1.7:5555"]);
  });
});

describe("history tab", () => {
  const entries = [
    {
      id: "e3",
      at: "2026-03-04T10:00:00.000Z",
      serial: "192.168.1.8:5555",
      deviceName: "=Bar, TV",
      ip: "192.168.1.8",
      action: "reboot",
      result: "warn",
      code: "launch_failed",
    },
    {
      id: "e2",
      at: "2026-03-04T09:00:00.000Z",
      serial: "192.168.1.7:5555",
      deviceName: "Lobby TV",
      ip: "192.168.1.7",
      action: "install",
      result: "ok",
      code: "ignored",
      version: "1.5.0 (10500)",
    },
    {
      id: "e1",
      at: "2026-03-04T08:00:00.000Z",
      serial: "192.168.1.8:5555",
      deviceName: "Old Bar",
      ip: "192.168.1.8",
      action: "uninstall",
      result: "failed",
      code: "device_owner_locked",
    },
  ];

  it("filters by TV, exports what is shown, clears everything and keeps entries across a reload", async () => {
    const s = await wb.open();
    // A stored item that is not a record at all is left out, not fatal.
    await s.context.addInitScript(
      (stored) => {
        if (!sessionStorage.getItem("seeded")) {
          localStorage.setItem("tarsel.history.v1", stored);
          sessionStorage.setItem("seeded", "1");
        }
      },
      JSON.stringify([...entries, null]),
    );
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "history");
    const items = s.page.getByRole("list", { name: id.ws.nav.history }).getByRole("listitem");
    await expect.poll(() => items.count()).toBe(3);
    const filter = s.page.getByRole("combobox", { name: id.ws.history.device });
    expect(await filter.locator("option").allTextContents()).toEqual([
      id.ws.history.all,
      "Old Bar (192.168.1.8:5555)",
      "Lobby TV (192.168.1.7:5555)",
    ]);
    // Codes show for warn and failed only; text from a TV is text.
    await items.first().getByText(id.ws.codes.launch_failed).waitFor();
    expect(await s.page.getByText(id.ws.codes.unknown).count()).toBe(0);
    await items
      .nth(1)
      .getByText(/1\.5\.0 \(10500\)/)
      .waitFor();

    await filter.selectOption("192.168.1.8:5555");
    await expect.poll(() => items.count()).toBe(2);
    await button(s.page, id.ws.history.export).click();
    await s.page.getByText(/^Tersimpan di /).waitFor();
    const [save] = callsOf(s, "report_save");
    expect(save.fileName).toMatch(/^tarsel-riwayat-\d{4}-\d\d-\d\d\.csv$/);
    expect(save.contents).toBe(
      "\uFEFFtime_utc,device,ip,serial,action,result,code,version\r\n" +
        `2026-03-04T10:00:00.000Z,"'=Bar, TV",192.168.1.8,192.168.1.8:5555,${id.ws.history.actions.reboot},warn,launch_failed,\r\n` +
        `2026-03-04T08:00:00.000Z,Old Bar,192.168.1.8,192.168.1.8:5555,${id.ws.history.actions.uninstall},failed,device_owner_locked,\r\n`,
    );

    await s.page.reload();
    await openTab(s.page, "history");
    await expect.poll(() => items.count()).toBe(3);
    await s.page.getByRole("button", { name: id.common.language }).click();
    await openTab(s.page, "history", en);
    await s.page.getByRole("combobox", { name: en.ws.history.device }).selectOption("192.168.1.7:5555");
    const english = s.page.getByRole("list", { name: en.ws.nav.history }).getByRole("listitem");
    await expect.poll(() => english.count()).toBe(1);
    await button(s.page, en.ws.history.clear).click();
    await confirm(s.page, en.ws.history.clearTitle, en.ws.history.clear);
    await s.page.getByText(en.ws.history.empty).waitFor();
    expect(await storedHistory(s.page)).toEqual([]);
    expect(await button(s.page, en.ws.history.export).isDisabled()).toBe(true);
    expect(await button(s.page, en.ws.history.clear).isDisabled()).toBe(true);
  });
});
