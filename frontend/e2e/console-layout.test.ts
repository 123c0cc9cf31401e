import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { dictionaries, type Lang } from "../src/i18n/texts";
import { ARTIFACTS, type Bed } from "./harness";
import { gate, listTvs, openTab, tv } from "./console-bed";
import { button, id, useWizardBed, WizardBed } from "./wizard-bed";

let bed: Bed;
let wb: WizardBed;
useWizardBed((started, pages) => {
  bed = started;
  wb = pages;
});

const HISTORY = Array.from({ length: 6 }, (_, i) => ({
  id: `h${i}`,
  at: new Date(Date.UTC(2026, 2, 4, 9, i)).toISOString(),
  serial: `192.168.1.${7 + (i % 3)}:5555`,
  deviceName: `Kamar ${101 + (i % 3)} — Sony BRAVIA 4K UltraHD Google TV`,
  ip: `192.168.1.${7 + (i % 3)}`,
  action: ["install", "launcher_on", "reboot", "uninstall", "clear_cache", "launcher_off"][i],
  result: ["ok", "warn", "failed", "ok", "ok", "failed"][i],
  ...(i === 1 ? { code: "home_not_set" } : i === 2 || i === 5 ? { code: "device_owner_pins_home" } : {}),
  ...(i === 0 ? { version: "1.5.0 (10500)" } : {}),
}));

/** Nothing sticks out sideways: neither the page nor the open dialog's box. */
async function expectNoOverflow(page: Page): Promise<void> {
  const overflow = await page.evaluate(() => {
    const boxes = [
      document.documentElement,
      ...document.querySelectorAll<HTMLElement>(
        'dialog[open] .modal-box, [role=dialog][aria-labelledby="devmode-title"]',
      ),
    ];
    return boxes.map((box) => box.scrollWidth - box.clientWidth).filter((extra) => extra > 0);
  });
  expect(overflow).toEqual([]);
}

async function shoot(page: Page, view: string, lang: Lang, size: { width: number; height: number }): Promise<void> {
  await expectNoOverflow(page);
  await page.screenshot({
    path: join(ARTIFACTS, `console-${view}-${lang}-${size.width}x${size.height}.png`),
    animations: "disabled",
  });
}

describe("console layout", () => {
  it.each([
    { width: 360, height: 600 },
    { width: 1100, height: 760 },
  ])("renders every tab, the pairing dialog and the guide without overflow at $width×$height", async (size) => {
    const s = await wb.open(size);
    listTvs(s, [
      tv(7, "Sony BRAVIA 4K UltraHD Google TV"),
      tv(8, "Philips 55PUS8007"),
      { serial: "R58N40ABCDEF", transport: "usb", state: "unauthorized" },
    ]);
    s.backend.state.apps["192.168.1.7:5555"] = {
      installed: { versionName: "1.4.2", versionCode: 10402 },
      isOurs: true,
      recorded: "com.google.android.apps.tv.launcherx/.home.HomeActivity",
      deviceOwner: false,
    };
    s.backend.state.survey = [
      { ip: "192.168.1.30", os: "android", status: "needs_pairing_code", name: "Living room TV (Wireless debugging)" },
      { ip: "192.168.1.31", os: "tizen", status: "unsupported", brand: "Samsung" },
    ];
    await s.context.addInitScript(
      (stored) => localStorage.setItem("tarsel.history.v1", stored),
      JSON.stringify(HISTORY),
    );
    await s.page.goto(bed.pageUrl);
    await s.page.getByText(id.hints.unauthorized).waitFor();
    await button(s.page, id.ws.tv.discover).click();
    await s.page.getByText("Living room TV (Wireless debugging)").waitFor();

    for (const lang of ["id", "en"] as const) {
      const t = dictionaries[lang];
      if (lang === "en") await s.page.getByRole("button", { name: id.common.language }).click();
      await openTab(s.page, "tv", t);
      await shoot(s.page, "tv", lang, size);

      await openTab(s.page, "install", t);
      if (lang === "id") {
        await s.page.getByRole("combobox", { name: t.ws.apk.property }).selectOption({ label: "Hotel Melati" });
        await button(s.page, t.ws.apk.download).click();
      }
      await s.page.getByText(t.ws.apk.verified).waitFor();
      await button(s.page, t.ws.single).click();
      await s.page.getByText(t.ws.relText.update_available).waitFor();
      await shoot(s.page, "install-single", lang, size);
      await button(s.page, t.ws.multi).click();
      await s.page.getByRole("checkbox", { name: t.ws.batch.selectAll }).check();
      await shoot(s.page, "install-multi", lang, size);
      await button(s.page, t.ws.single).click();

      await openTab(s.page, "remote", t);
      await s.page.getByRole("textbox", { name: t.ws.remote.text }).fill('no "quotes"');
      await shoot(s.page, "remote", lang, size);

      await openTab(s.page, "control", t);
      await s.page.getByRole("region", { name: t.ws.control.info }).getByText("a4:5e:60:00:11:22").waitFor();
      await button(s.page, t.ws.control.takeScreenshot).click();
      await s.page.getByRole("img", { name: /Sony BRAVIA/ }).waitFor();
      await shoot(s.page, "control", lang, size);

      await openTab(s.page, "history", t);
      await s.page.getByText(t.ws.codes.home_not_set).waitFor();
      await shoot(s.page, "history", lang, size);

      await openTab(s.page, "tv", t);
      await s.page.getByRole("region", { name: t.ws.tv.manual }).getByRole("button", { name: t.connect.pair }).click();
      const dialog = s.page.getByRole("dialog", { name: t.pairing.title });
      await dialog.waitFor();
      await dialog.getByRole("textbox", { name: t.pairing.pairTarget }).fill("192.168.1.7");
      await shoot(s.page, "pairing", lang, size);
      await dialog.getByRole("button", { name: t.pairing.guide }).click();
      await dialog.waitFor({ state: "hidden" });
      const guide = s.page.getByRole("dialog", { name: t.devmode.title });
      await guide.waitFor();
      await shoot(s.page, "guide-wireless", lang, size);
      await guide.getByRole("button", { name: t.devmode.back }).first().click();
      await s.page.locator("header").getByRole("button", { name: t.devmode.menu }).click();
      await guide.waitFor();
      await shoot(s.page, "guide", lang, size);
      await s.page.keyboard.press("Escape");
      await guide.waitFor({ state: "hidden" });
    }
  });

  it.each([
    { width: 360, height: 600 },
    { width: 1100, height: 760 },
  ])("renders the card of a TV being read and a running batch with an offline TV at $width×$height", async (size) => {
    const s = await wb.open(size);
    const [a, b, c] = [
      tv(7, "Sony BRAVIA 4K UltraHD Google TV"),
      tv(8, "Philips 55PUS8007 Ambilight"),
      tv(9, "TCL 50P635"),
    ];
    listTvs(s, [a, b, c]);
    const slow = gate();
    const batch = gate();
    s.backend.script("device_overview", async (args, ctx) => {
      if (args.serial === b.serial) await slow.opened;
      return {
        serial: args.serial,
        name: args.serial,
        model: "TV",
        androidVersion: "11",
        sdk: 30,
        ip: null,
        installed: ctx.state.apps[args.serial]?.installed ?? null,
        launcher: { current: null, isOurs: false, recorded: null, deviceOwner: false },
      };
    });
    s.backend.script("workspace_batch", async (args) => {
      await batch.opened;
      return (args.serials as string[]).map((serial) => ({ serial, status: "ok" as const }));
    });
    await s.page.goto(bed.pageUrl);
    await openTab(s.page, "install");
    await button(s.page, id.ws.multi).click();
    await s.page.getByRole("checkbox", { name: id.ws.batch.selectAll }).check();
    await button(s.page, id.ws.single).click();
    await openTab(s.page, "tv");
    s.backend.addTv({ ...c, state: "offline" });
    await button(s.page, id.connect.refresh).click();
    await s.page.getByText(`${c.serial} · ${id.connect.offline}`).waitFor();
    await s.page
      .getByRole("listitem")
      .filter({ hasText: b.serial })
      .getByRole("button", { name: id.ws.tv.use })
      .click();
    await openTab(s.page, "install");
    await button(s.page, id.ws.multi).click();
    await button(s.page, id.ws.batch.launcherOn).click();
    for (const lang of ["id", "en"] as const) {
      const t = dictionaries[lang];
      if (lang === "en") await s.page.getByRole("button", { name: id.common.language }).click();
      await button(s.page, t.ws.single).click();
      await s.page.getByText(t.ws.reading.replace("{name}", b.model!)).waitFor();
      await shoot(s.page, "install-reading", lang, size);
      await button(s.page, t.ws.multi).click();
      await s.page.getByRole("list", { name: t.ws.multi }).getByText(t.connect.offline).waitFor();
      await shoot(s.page, "install-multi-running", lang, size);
    }
    slow.open();
    batch.open();
  });
});
