// Layout checks shared by the layout journeys: tables that fit their box, and
// results that are not hidden under a sticky footer.
import type { Locator, Page } from "playwright-core";
import { expect } from "vitest";

/**
 * Every table's scroller has nothing to scroll, and no visible element of the
 * table reaches past the scroller's sides (the visually hidden header of the
 * card layout aside).
 */
export async function expectTablesFit(page: Page, what: string): Promise<void> {
  const problems = await page.evaluate(() =>
    [...document.querySelectorAll("table")].flatMap((table) => {
      const scroller = (table.closest(".overflow-x-auto") as HTMLElement | null) ?? table.parentElement!;
      const box = scroller.getBoundingClientRect();
      const out: string[] = [];
      if (scroller.scrollWidth > scroller.clientWidth)
        out.push(`scroller ${scroller.scrollWidth} > ${scroller.clientWidth}`);
      for (const el of table.querySelectorAll<HTMLElement>("*")) {
        const head = el.closest("thead");
        if (head && head.getBoundingClientRect().width <= 1) continue;
        const r = el.getBoundingClientRect();
        if (r.width > 0 && (r.right > box.right + 0.5 || r.left < box.left - 0.5))
          out.push(`${el.tagName} "${(el.textContent ?? "").slice(0, 40)}"`);
        if (el.tagName === "TD" && el.scrollWidth > el.clientWidth + 1)
          out.push(`cut: "${(el.textContent ?? "").slice(0, 40)}"`);
      }
      return out;
    }),
  );
  expect(problems, what).toEqual([]);
}

/** The element is inside the window and wholly above the sticky bar at the bottom. */
export async function expectAboveFooter(page: Page, element: Locator, footer: Locator): Promise<void> {
  await expect
    .poll(async () => {
      const [e, f] = [await element.boundingBox(), await footer.boundingBox()];
      return e !== null && f !== null && e.y >= 0 && e.y + e.height <= f.y + 0.5 ? "above" : JSON.stringify({ e, f });
    })
    .toBe("above");
}
