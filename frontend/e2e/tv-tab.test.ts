import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { type Bed, type Session } from "./harness";
import { callsOf, gate, listTvs, openTab, tv } from "./console-bed";
import { button, chooseProperty, en, heading, id, next, useWizardBed, WizardBed } from "./wizard-bed";

let bed: Bed;
let wb: WizardBed;
useWizardBed((started, pages) => {
  bed = started;
  wb = pages;
});

const manualField = (page: Page, t = id) => page.getByRole("textbox", { name: t.connect.ip, exact: true });
const connectButton = (page: Page, t = id) =>
  page.getByRole("region", { name: t.ws.tv.manual }).getByRole("button", { name: t.connect.connect, exact: true });
const pairingDialog = (page: Page, title = id.pairing.title) => page.getByRole("dialog", { name: title });

async function diagnosticsText(s: Session): Promise<string> {
  await s.page.getByText(id.diag.more).click();
  await button(s.page, id.diag.copy).click();
  await s.page.getByText(id.diag.copied).waitFor();
  return s.page.evaluate(() => navigator.clipboard.readText());
}

describe("connecting by address", () => {
  it("connects a typed address, keeps Connect off for bad ones, and shows the TV's question while it waits", async () => {
    const s = await wb.open();
    const answer = gate();
    s.backend.script("device_connect", async (args, ctx) => {
      const target = `${args.ip}:${args.port}`;
      await ctx.emit("device://connect-progress", { target, stage: "auth_pending", waitSecs: 60 });
      await answer.opened;
      return { serial: target, transport: "tcp", state: "device", model: "BRAVIA <i>4K</i>" };
    });
    await s.page.goto(bed.pageUrl);
    for (const bad of ["192.168.1.300", "192.168.1.7:5555:1", "192.168.1.7:0", "tv.local"]) {
      await manualField(s.page).fill(bad);
      expect(await connectButton(s.page).isDisabled()).toBe(true);
    }
    await manualField(s.page).fill("  192.168.1.7  ");
    expect(await manualField(s.page).inputValue()).toBe("192.168.1.7");
    await connectButton(s.page).click();
    await s.page.getByText(id.pairing.stages.auth).waitFor();
    // While a connect runs, discovery waits but pairing stays open.
    expect(await button(s.page, id.ws.tv.discover).isDisabled()).toBe(true);
    expect(
      await s.page
        .getByRole("region", { name: id.ws.tv.manual })
        .getByRole("button", { name: id.connect.pair })
        .isDisabled(),
    ).toBe(false);
    answer.open();
    await s.page.getByText("BRAVIA <i>4K</i>", { exact: true }).waitFor();
    expect(await s.page.locator("main i").count()).toBe(0);
    await s.page.getByText(id.ws.tv.active, { exact: true }).waitFor();
    expect(callsOf(s, "device_connect")).toEqual([{ ip: "192.168.1.7", port: 5555, waitSecs: null }]);
    const order = s.backend.calls.map((c) => (c.cmd === "event_listen" ? `listen ${c.args.event}` : c.cmd));
    expect(order.indexOf("listen device://connect-progress")).toBe(order.indexOf("device_connect") - 1);
    await expect.poll(() => s.backend.subscriptions.size).toBe(0);
  });

  it("shows the pairing text for an unauthorised TV, the generic text otherwise, and records the code", async () => {
    const s = await wb.open();
    const answers = ["unauthorized", "failed to connect to 192.168.1.7:5556"];
    s.backend.script("device_connect", () => {
      throw answers.shift();
    });
    await s.page.goto(bed.pageUrl);
    await manualField(s.page).fill("192.168.1.7");
    await connectButton(s.page).click();
    await s.page.getByRole("alert").filter({ hasText: id.pairing.errors.unauthorized }).waitFor();
    await manualField(s.page).fill("192.168.1.7:5556");
    await connectButton(s.page).click();
    await s.page.getByRole("alert").filter({ hasText: id.connect.connectFailed }).waitFor();
    expect(callsOf(s, "device_connect").map((a) => a.port)).toEqual([5555, 5556]);
    const text = await diagnosticsText(s);
    expect(text).toMatch(/connect: unauthorized\n.*connect: generic/);
  });
});

describe("the connected list", () => {
  it("marks unauthorised and offline TVs, switches the active TV, and removes a TV without asking the backend", async () => {
    const s = await wb.open();
    listTvs(s, [
      tv(7, "Lobby"),
      { serial: "USB1", transport: "usb", state: "unauthorized", model: "Box" },
      { ...tv(9, "Bar"), state: "offline" },
      tv(8, "Room 8"),
    ]);
    await s.page.goto(bed.pageUrl);
    await s.page.getByText(`USB1 · ${id.connect.unauthorized}`).waitFor();
    await s.page.getByText(`192.168.1.9:5555 · ${id.connect.offline}`).waitFor();
    await s.page.getByText(id.hints.unauthorized).waitFor();
    const row = (text: string) => s.page.getByRole("listitem").filter({ hasText: text });
    expect(await row("USB1").getByRole("button", { name: id.ws.tv.use }).isDisabled()).toBe(true);
    await row("Room 8").getByRole("button", { name: id.ws.tv.use }).click();
    await row("Room 8").getByText(id.ws.tv.active).waitFor();
    const before = s.backend.calls.length;
    await row("Lobby").getByRole("button", { name: id.common.remove }).click();
    await s.page.getByRole("heading", { name: `${id.ws.tv.connected} (3)` }).waitFor();
    expect(s.backend.calls.slice(before).map((c) => c.cmd)).toEqual([]);
    // In multi mode rows carry checkboxes, usable ones only.
    await openTab(s.page, "install");
    await button(s.page, id.ws.multi).click();
    await openTab(s.page, "tv");
    expect(await row("Bar").getByRole("checkbox").isDisabled()).toBe(true);
    expect(await row("Room 8").getByRole("checkbox").isChecked()).toBe(true);
    expect(await s.page.getByText(id.ws.tv.active, { exact: true }).count()).toBe(0);
    // The USB list refreshes on demand.
    await button(s.page, id.connect.refresh).click();
    await expect.poll(() => callsOf(s, "device_list").length).toBe(2);
  });
});

describe("discovery", () => {
  const rows = [
    { ip: "192.168.1.7", os: "android", status: "needs_pairing_code", name: "Lobby <b>TV</b>" },
    { ip: "192.168.1.20", os: "android", status: "needs_pairing_code", model: "Chromecast" },
    { ip: "192.168.1.21", os: "tizen", status: "unsupported", brand: "Samsung" },
    { ip: "192.168.1.22", os: "android", status: "ready", model: "Philips 55" },
  ] as const;

  it("offers Pair, Connect or nothing per row, and keeps the rows when a later discovery fails", async () => {
    const s = await wb.open();
    listTvs(s, [tv(7, "Lobby")]);
    s.backend.state.survey = rows.map((r) => ({ ...r }));
    await s.page.goto(bed.pageUrl);
    await button(s.page, id.ws.tv.discover).click();
    const found = s.page.getByRole("list", { name: id.ws.tv.discover }).getByRole("listitem");
    await expect.poll(() => found.count()).toBe(4);
    expect(callsOf(s, "survey_scan")).toEqual([{ ranges: null }]);
    const row = (ip: string) => found.filter({ hasText: `${ip} ·` });
    await row("192.168.1.7").getByText("Lobby <b>TV</b>", { exact: true }).waitFor();
    expect(await s.page.locator("main b").count()).toBe(0);
    await row("192.168.1.20").getByText(`192.168.1.20 · ${id.survey.status.needs_pairing_code}`).waitFor();
    // Already connected on 5555: Connect with a check mark, disabled; never Pair.
    expect(await row("192.168.1.7").getByRole("button", { name: id.connect.connect }).isDisabled()).toBe(true);
    expect(await row("192.168.1.7").getByRole("button", { name: id.connect.pair }).count()).toBe(0);
    expect(await row("192.168.1.20").getByRole("button", { name: id.connect.pair }).isEnabled()).toBe(true);
    expect(await row("192.168.1.21").getByRole("button", { name: id.connect.connect }).isDisabled()).toBe(true);
    // All rows needing developer mode need a pairing code: the guide opens at the wireless section.
    await s.page.getByRole("region", { name: id.ws.tv.manual }).getByRole("button", { name: id.devmode.open }).click();
    await s.page.getByRole("dialog", { name: id.devmode.title }).waitFor();
    await expect
      .poll(() => s.page.evaluate(() => document.getElementById("devmode-wireless")!.getBoundingClientRect().top))
      .toBeLessThan(80);
    await s.page.keyboard.press("Escape");
    await row("192.168.1.22").getByRole("button", { name: id.connect.connect }).click();
    await s.page.getByRole("listitem").filter({ hasText: "192.168.1.22:5555" }).first().waitFor();
    expect(callsOf(s, "device_connect")).toEqual([{ ip: "192.168.1.22", port: 5555, waitSecs: null }]);

    s.backend.script("survey_scan", () => {
      throw "no usable interface";
    });
    await button(s.page, id.ws.tv.discover).click();
    await s.page.getByRole("alert").filter({ hasText: id.survey.scanFailed }).waitFor();
    expect(await found.count()).toBe(4);
    expect(await diagnosticsText(s)).toMatch(/discover: no usable interface/);
  });

  it("shows the scan help when nothing is found", async () => {
    const s = await wb.open();
    await s.page.goto(bed.pageUrl);
    await button(s.page, id.ws.tv.discover).click();
    await s.page.getByRole("region", { name: id.ws.tv.discoverEmpty }).waitFor();
    await s.page
      .getByText(id.scanHelp.scannedDevice.replace("{range}", "192.168.1.1–254").replace("{ip}", "192.168.1.5"))
      .waitFor();
  });
});

describe("pairing dialog", () => {
  it("pairs, finds the port, counts down the TV's question, retries on 5555 and leads on to provisioning", async () => {
    const s = await wb.open();
    await s.page.clock.install();
    const tvAnswer = gate();
    s.backend.script("device_wireless_connect", async (args, ctx) => {
      const target = `${args.ip}:${args.port}`;
      for (const stage of ["tcpip", "port_wait", "connecting"] as const)
        await ctx.emit("device://connect-progress", { target, stage, waitSecs: 60 });
      await ctx.emit("device://connect-progress", { target, stage: "auth_pending", waitSecs: 30 });
      await tvAnswer.opened;
      throw "unauthorized";
    });
    await s.page.goto(bed.pageUrl);
    await manualField(s.page).fill("192.168.1.50");
    await s.page.getByRole("region", { name: id.ws.tv.manual }).getByRole("button", { name: id.connect.pair }).click();
    const dialog = pairingDialog(s.page);
    await dialog.waitFor();
    const pairTarget = dialog.getByRole("textbox", { name: id.pairing.pairTarget });
    const code = dialog.getByRole("textbox", { name: id.pairing.code });
    expect(await pairTarget.inputValue()).toBe("192.168.1.50:");
    const submit = dialog.getByRole("button", { name: id.pairing.submit, exact: true });
    expect(await submit.isDisabled()).toBe(true);
    await pairTarget.fill("192.168.1.7:37145");
    await code.fill("48a29 15x7");
    expect(await code.inputValue()).toBe("482915");
    await submit.click();

    await dialog.getByText(id.pairing.authWaiting.replace("{s}", "30")).waitFor();
    expect(await dialog.getByRole("progressbar").getAttribute("max")).toBe("30");
    // Escape cannot close the dialog while the flow runs, nor can its buttons.
    await s.page.keyboard.press("Escape");
    await s.page.keyboard.press("Escape");
    await s.page.clock.runFor(100);
    expect(await s.page.evaluate(() => [...document.querySelectorAll("dialog")].map((d) => d.open))).toEqual([true]);
    expect(await dialog.isVisible()).toBe(true);
    expect(await dialog.getByRole("button", { name: id.common.cancel }).isDisabled()).toBe(true);
    await s.page.clock.runFor(5000);
    await dialog.getByText(id.pairing.authWaiting.replace("{s}", "25")).waitFor();
    expect(callsOf(s, "device_pair")).toEqual([{ ip: "192.168.1.7", port: 37145, code: "482915" }]);
    expect(callsOf(s, "device_find_connect_port")).toEqual([{ ip: "192.168.1.7", guid: "adb-192.168.1.7" }]);
    expect(callsOf(s, "device_wireless_connect")).toEqual([{ ip: "192.168.1.7", port: 41234, waitSecs: null }]);
    tvAnswer.open();
    // Time flows again, so the page can settle for the next clicks.
    await s.page.clock.resume();

    const auth = pairingDialog(s.page, id.pairing.authTitle);
    await auth.getByRole("button", { name: id.pairing.retry }).click();
    const done = pairingDialog(s.page, id.pairing.doneTitle.replace("{serial}", "192.168.1.7:5555"));
    await done.waitFor();
    expect(callsOf(s, "device_connect")).toEqual([{ ip: "192.168.1.7", port: 5555, waitSecs: null }]);
    await s.page.getByRole("heading", { name: `${id.ws.tv.connected} (1)` }).waitFor();
    // The code was never shown in the page's log or the diagnostics.
    expect(s.consoleLines.join("\n")).not.toContain("482915");
    await done.getByRole("button", { name: id.pairing.provision }).click();
    await heading(s.page, id.steps.hotel).waitFor();
    await chooseProperty(s.page);
    await next(s.page, "survey");
    await next(s.page, "connect");
    await s.page
      .getByRole("region", { name: new RegExp(`^${id.connect.selected}`) })
      .getByText("192.168.1.7:5555")
      .first()
      .waitFor();
    await button(s.page, id.ws.back).click();
    expect(await diagnosticsText(s)).not.toContain("482915");
  });

  it("keeps a wrong code and its target, asks only for the port when none is found, and forgets the code on close", async () => {
    const s = await wb.open();
    s.backend.state.connectPort = null;
    const pairs = ["wrong_code"];
    s.backend.script("device_pair", (args) => {
      const failure = pairs.shift();
      if (failure) throw failure;
      return { guid: `adb-${args.ip}` };
    });
    await s.page.goto(bed.pageUrl);
    await s.page.getByRole("region", { name: id.ws.tv.manual }).getByRole("button", { name: id.connect.pair }).click();
    const dialog = pairingDialog(s.page);
    const pairTarget = dialog.getByRole("textbox", { name: id.pairing.pairTarget });
    const code = dialog.getByRole("textbox", { name: id.pairing.code });
    expect(await pairTarget.inputValue()).toBe("");
    await pairTarget.fill("192.168.1.7:37145");
    await code.fill("111111");
    await dialog.getByRole("button", { name: id.pairing.submit, exact: true }).click();
    await dialog.getByText(id.pairing.errors.wrong_code).waitFor();
    expect([await pairTarget.inputValue(), await code.inputValue()]).toEqual(["192.168.1.7:37145", "111111"]);
    // Closing forgets the code and the error, not the target.
    await dialog.getByRole("button", { name: id.common.cancel }).click();
    await s.page.getByRole("region", { name: id.ws.tv.manual }).getByRole("button", { name: id.connect.pair }).click();
    expect([await pairTarget.inputValue(), await code.inputValue()]).toEqual(["192.168.1.7:37145", ""]);
    expect(await dialog.getByText(id.pairing.errors.wrong_code).count()).toBe(0);
    await code.fill("222222");
    await dialog.getByRole("button", { name: id.pairing.submit, exact: true }).click();

    const connect = pairingDialog(s.page, id.pairing.connectTitle);
    await connect.getByText(id.pairing.connectIntroPaired).waitFor();
    const connectTarget = connect.getByRole("textbox", { name: id.pairing.connectTarget });
    expect(await connectTarget.inputValue()).toBe("192.168.1.7:");
    expect(await connect.getByRole("alert").count()).toBe(0);
    await connectTarget.fill("192.168.1.7:4123");
    // Closed in the connect step, it opens there again with its text.
    await s.page.keyboard.press("Escape");
    await connect.waitFor({ state: "hidden" });
    await s.page.getByRole("region", { name: id.ws.tv.manual }).getByRole("button", { name: id.connect.pair }).click();
    expect(await connect.getByRole("textbox", { name: id.pairing.connectTarget }).inputValue()).toBe(
      "192.168.1.7:4123",
    );
    await connect.getByRole("button", { name: id.pairing.backToCode }).click();
    expect(await code.inputValue()).toBe("");
    expect(
      await s.page.evaluate(
        () => document.body.innerHTML.includes("222222") || document.body.innerHTML.includes("111111"),
      ),
    ).toBe(false);
  });

  it("opens the guide at the wireless section from the dialog, and follows a language switch", async () => {
    const s = await wb.open();
    await s.page.goto(bed.pageUrl);
    await s.page.getByRole("region", { name: id.ws.tv.manual }).getByRole("button", { name: id.connect.pair }).click();
    await pairingDialog(s.page).waitFor();
    await s.page.evaluate(
      (label) => (document.querySelector(`header button[aria-label="${label}"]`) as HTMLButtonElement).click(),
      id.common.language,
    );
    const english = pairingDialog(s.page, en.pairing.title);
    await english.getByText(en.pairing.intro).waitFor();
    await english.getByRole("button", { name: en.pairing.guide }).click();
    await english.waitFor({ state: "hidden" });
    const guide = s.page.getByRole("dialog", { name: en.devmode.title });
    await guide.waitFor();
    await expect
      .poll(() => s.page.evaluate(() => document.getElementById("devmode-wireless")!.getBoundingClientRect().top))
      .toBeLessThan(80);
    await s.page.evaluate(
      (label) => (document.querySelector(`header button[aria-label="${label}"]`) as HTMLButtonElement).click(),
      en.common.language,
    );
    await s.page.getByRole("dialog", { name: id.devmode.title }).getByText(id.devmode.wireless.title).waitFor();
  });
});
