// Every wizard step in both languages and both window sizes: the language
// switch re-renders the step, nothing overflows, and a screenshot of each is kept.
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import type { SurveyRow } from "../src/bridge/types";
import { ARTIFACTS, type Bed, type Session } from "./harness";
import { expectAboveFooter, expectTablesFit } from "./layout";
import { gate } from "./console-bed";
import {
  button,
  chooseProperty,
  connectByAddress,
  en,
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

const SURVEY: SurveyRow[] = [
  {
    ip: "192.168.1.7",
    os: "android",
    status: "ready",
    brand: "Sony",
    model: "BRAVIA 4K",
    android_version: "11",
    mac: "aa:bb:cc:dd:ee:01",
  },
  {
    ip: "192.168.1.8",
    os: "android",
    status: "has_google_account",
    brand: "Philips",
    model: "55PUS8507 with a rather long model name",
    android_version: "10",
  },
  { ip: "192.168.1.20", os: "tizen", status: "unsupported", brand: "Samsung", notes: "samsung_tizen" },
  { ip: "192.168.1.21", os: "android", status: "needs_pairing_code", our_app_version: "1.4.0", device_owner: true },
];

/** Checks the step in Indonesian, switches to English and back, and keeps both screenshots. */
async function both(s: Session, step: keyof typeof id.steps, size: string, view: string = step) {
  for (const [lang, t] of [
    ["id", id],
    ["en", en],
  ] as const) {
    if (lang === "en") await button(s.page, id.common.language).click();
    await heading(s.page, t.steps[step]).waitFor();
    await s.page.evaluate(() => document.fonts.ready);
    const overflow = await s.page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    expect(overflow, `${view} ${lang} ${size}`).toBeLessThanOrEqual(0);
    await expectTablesFit(s.page, `${view} ${lang} ${size}`);
    // The application's name in the header is shown whole, clear of the buttons beside it.
    const nameCut = await s.page.evaluate(() => {
      const name = document.querySelector<HTMLElement>("header > span")!;
      return (
        name.scrollWidth > name.clientWidth ||
        name.getBoundingClientRect().right > name.nextElementSibling!.getBoundingClientRect().left + 0.5
      );
    });
    expect(nameCut, `header ${view} ${lang} ${size}`).toBe(false);
    await s.page.screenshot({ path: join(ARTIFACTS, `wizard-${view}-${lang}-${size}.png`), fullPage: true });
  }
  await button(s.page, en.common.language).click();
  await heading(s.page, id.steps[step]).waitFor();
}

describe("layout and language", () => {
  it.each([
    [360, 600],
    [1100, 760],
  ])("renders every step at %ix%i in both languages", async (width, height) => {
    const size = `${width}x${height}`;
    const s = await wb.open({ width, height });
    s.backend.state.survey = SURVEY;
    s.backend.state.pipeline[TV1.serial] = [
      { id: "precheck", status: "warn", code: "accounts_present", duration_ms: 50 },
      { id: "device_owner", status: "fail", code: "accounts_present", duration_ms: 80 },
    ];
    await startWizard(s, bed.pageUrl);
    await chooseProperty(s.page);
    await both(s, "hotel", size);
    await next(s.page, "survey");
    await s.page.getByLabel(id.survey.ranges).fill("192.168.1.0/24");
    await button(s.page, id.survey.scan).click();
    await s.page.getByText("BRAVIA 4K", { exact: false }).first().waitFor();
    await both(s, "survey", size);
    // A second survey: the old list stays, marked as being refreshed.
    const again = gate();
    s.backend.script("survey_scan", async () => {
      await again.opened;
      return SURVEY;
    });
    await button(s.page, id.survey.scan).click();
    await s.page.getByText(id.survey.refreshing).waitFor();
    await both(s, "survey", size, "survey-refreshing");
    again.open();
    await s.page.getByText(id.survey.refreshing).waitFor({ state: "detached" });
    await next(s.page, "connect");
    await connectByAddress(s, [TV1, TV2]);
    await both(s, "connect", size);
    await next(s.page, "release");
    await button(s.page, id.release.download).click();
    await s.page.getByText(id.release.verified).waitFor();
    await both(s, "release", size);
    await next(s.page, "rooms");
    await s.page.getByLabel(`${TV1.model} · ${TV1.serial}`).selectOption("r-101");
    await s.page.getByLabel(`${TV2.model} · ${TV2.serial}`).selectOption("r-9");
    await both(s, "rooms", size);
    await next(s.page, "install");
    await button(s.page, id.install.start).click();
    await s.page.getByRole("region", { name: id.accounts.fallback.title }).waitFor();
    await both(s, "install", size);
    // Back at the connect step, the finished run takes no TV and says why.
    for (const step of ["rooms", "release", "connect"] as const) {
      await button(s.page, id.common.back).click();
      await heading(s.page, id.steps[step]).waitFor();
    }
    await s.page.getByText(id.connect.runExists).waitFor();
    await both(s, "connect", size, "connect-closed");
    for (const step of ["release", "rooms", "install"] as const) await next(s.page, step);
    await next(s.page, "apps");
    await s.page.getByText("Example TV").waitFor();
    await button(s.page, id.apps.queue.replace("{n}", "1")).click();
    await s.page.getByText(id.apps.queued.replace("{n}", "1")).waitFor();
    await expectAboveFooter(
      s.page,
      s.page.getByText(id.apps.queued.replace("{n}", "1")),
      s.page.getByRole("navigation", { name: id.steps.apps }),
    );
    await both(s, "apps", size);
    await next(s.page, "report");
    await both(s, "report", size);
  });
});
