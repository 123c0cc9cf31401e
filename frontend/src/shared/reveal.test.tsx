import { render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useReveal } from "./reveal";

function Result({ value, follow }: { value: string | null; follow?: unknown }) {
  const ref = useReveal<HTMLParagraphElement>(value, follow);
  return value ? <p ref={ref}>{value}</p> : null;
}

// jsdom does no layout: a reveal "scrolls" the window to a fixed place.
const revealedAt = 400;
let reveals: number;

beforeEach(() => {
  reveals = 0;
  window.scrollY = 0;
  Element.prototype.scrollIntoView = vi.fn(() => {
    reveals++;
    window.scrollY = revealedAt;
  });
});
afterEach(() => {
  delete (Element.prototype as Partial<Element>).scrollIntoView;
});

describe("useReveal", () => {
  it.each([
    // what happens between the result and the view read again → reveals in all
    { name: "nobody scrolled: the result is brought back", scrollTo: null, reveals: 2 },
    { name: "the page was scrolled meanwhile: it stays where it was put", scrollTo: 120, reveals: 1 },
  ])("$name", ({ scrollTo, reveals: expected }) => {
    const view = render(<Result value="Installed." follow="overview 1" />);
    expect(reveals).toBe(1);
    if (scrollTo !== null) window.scrollY = scrollTo;
    view.rerender(<Result value="Installed." follow="overview 2" />);
    expect(reveals).toBe(expected);
    if (scrollTo !== null) expect(window.scrollY).toBe(scrollTo);
  });

  it("reveals every new result, however the page was scrolled before it", () => {
    const view = render(<Result value={null} follow="a" />);
    expect(reveals).toBe(0);
    view.rerender(<Result value="Installed." follow="a" />);
    window.scrollY = 50;
    view.rerender(<Result value="Removed." follow="a" />);
    expect(reveals).toBe(2);
  });
});
