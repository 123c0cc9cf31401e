import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { type Bed } from "./harness";
import { listTvs } from "./console-bed";
import { id, useWizardBed, WizardBed } from "./wizard-bed";

let bed: Bed;
let wb: WizardBed;
useWizardBed((started, pages) => {
  bed = started;
  wb = pages;
});

const guide = (page: Page) => page.getByRole("dialog", { name: id.devmode.title });
const historyPlace = (page: Page) =>
  page.evaluate(() => ({
    length: history.length,
    marked: Boolean((history.state as { tarselDevModeGuide?: boolean } | null)?.tarselDevModeGuide),
  }));
const focusedName = (page: Page) =>
  page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent ?? "");
const topOf = (page: Page, elementId: string) =>
  page.evaluate((i) => document.getElementById(i)!.getBoundingClientRect().top, elementId);

describe("developer-mode guide", () => {
  it("keeps the top Back button readable while the pointer is on it", async () => {
    const s = await wb.open();
    await s.page.goto(bed.pageUrl);
    await s.page.locator("header").getByRole("button", { name: id.devmode.menu }).click();
    const back = guide(s.page).getByRole("button", { name: id.devmode.back }).first();
    await back.hover();
    // The WCAG contrast of the label against what is behind it: the button's own
    // background laid over the dark bar, each colour turned into sRGB by a canvas.
    const ratio = await back.evaluate((el) => {
      const ctx = Object.assign(document.createElement("canvas"), { width: 1, height: 1 }).getContext("2d")!;
      const paint = (...colors: string[]) => {
        ctx.clearRect(0, 0, 1, 1);
        for (const color of colors) {
          ctx.fillStyle = color;
          ctx.fillRect(0, 0, 1, 1);
        }
        return [...ctx.getImageData(0, 0, 1, 1).data.slice(0, 3)];
      };
      const lum = ([r, g, b]: number[]) => {
        const f = (v: number) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
        return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
      };
      const bar = getComputedStyle(el.parentElement!).backgroundColor;
      const behind = paint(bar, getComputedStyle(el).backgroundColor);
      const text = paint(bar, getComputedStyle(el).color);
      const [a, b] = [lum(text), lum(behind)].sort((x, y) => y - x);
      return (a + 0.05) / (b + 0.05);
    });
    expect(ratio).toBeGreaterThanOrEqual(4.5);
  });

  it("opens from the header at the top, closes three ways back to the entry before, and hands the focus back", async () => {
    const s = await wb.open();
    listTvs(s, [{ serial: "USB1", transport: "usb", state: "unauthorized", model: "Box" }]);
    await s.page.goto(bed.pageUrl);
    await s.page.getByText(id.hints.unauthorized).waitFor();
    const start = await historyPlace(s.page);
    const headerButton = s.page.locator("header").getByRole("button", { name: id.devmode.menu });

    // 1. Escape, opened from the header.
    await headerButton.click();
    await guide(s.page).waitFor();
    expect(await historyPlace(s.page)).toEqual({ length: start.length + 1, marked: true });
    expect(await focusedName(s.page)).toContain(id.devmode.back);
    expect(await s.page.evaluate(() => getComputedStyle(document.body).overflow)).toBe("hidden");
    expect(
      await s.page.evaluate(() => document.querySelector('[role=dialog][aria-labelledby="devmode-title"]')!.scrollTop),
    ).toBe(0);
    expect(await s.page.locator("[id^=devmode-step-]").count()).toBe(6);
    expect(await s.page.locator("[id^=devmode-wireless-]").count()).toBe(6); // five cards and the section's title
    expect(await guide(s.page).getByRole("img").count()).toBe(11);
    await s.page.keyboard.press("Escape");
    await guide(s.page).waitFor({ state: "hidden" });
    await expect.poll(() => historyPlace(s.page)).toEqual({ length: start.length + 1, marked: false });
    expect(await focusedName(s.page)).toBe(id.devmode.menu);
    expect(await s.page.evaluate(() => getComputedStyle(document.body).overflow)).not.toBe("hidden");

    // 2. The top Back, opened from the TV tab's provisioning card.
    const tvTabButton = s.page
      .getByRole("region", { name: id.ws.tv.provisioning })
      .getByRole("button", { name: id.devmode.menu });
    await tvTabButton.click();
    await guide(s.page).waitFor();
    // The forward entry of the last opening was replaced: the close went back to the entry before.
    expect(await historyPlace(s.page)).toEqual({ length: start.length + 1, marked: true });
    await guide(s.page).getByRole("button", { name: id.devmode.back }).first().click();
    await guide(s.page).waitFor({ state: "hidden" });
    await expect.poll(() => historyPlace(s.page)).toEqual({ length: start.length + 1, marked: false });
    expect(await s.page.evaluate(() => document.activeElement?.textContent)).toBe(id.devmode.menu);

    // 3. The bottom Back, opened at "Allow debugging" from the unauthorised note.
    await s.page
      .getByRole("status")
      .filter({ hasText: id.hints.unauthorized })
      .getByRole("button", { name: id.devmode.open })
      .click();
    await guide(s.page).waitFor();
    await expect.poll(() => topOf(s.page, "devmode-step-5")).toBeLessThan(80);
    expect(await topOf(s.page, "devmode-step-5")).toBeGreaterThanOrEqual(40);
    await guide(s.page).getByRole("button", { name: id.devmode.back }).last().click();
    await guide(s.page).waitFor({ state: "hidden" });
    await expect.poll(() => historyPlace(s.page)).toEqual({ length: start.length + 1, marked: false });
    expect(await focusedName(s.page)).toBe(id.devmode.open);
  });

  it("hides on the platform's back navigation without stepping back a second time", async () => {
    const s = await wb.open();
    await s.page.goto(bed.pageUrl);
    await s.page.getByRole("heading", { name: new RegExp(`^${id.ws.tv.connected}`) }).waitFor();
    await s.page.locator("header").getByRole("button", { name: id.devmode.menu }).click();
    await guide(s.page).waitFor();
    await s.page.goBack();
    await guide(s.page).waitFor({ state: "hidden" });
    await s.page.waitForTimeout(200);
    // Still on the page: a second step back would have left it.
    expect(new URL(s.page.url()).pathname).toBe("/index.html");
    await s.page.getByRole("heading", { name: new RegExp(`^${id.ws.tv.connected}`) }).waitFor();
    expect(await s.page.evaluate(() => getComputedStyle(document.body).overflow)).not.toBe("hidden");
  });
});
