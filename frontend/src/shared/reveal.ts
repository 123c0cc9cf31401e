import { useEffect, useRef } from "react";

/**
 * A ref whose element is scrolled to the middle of the window whenever `key`
 * takes a new non-empty value: a result that appears at the end of a long view
 * is then not left under the sticky footer. `follow` names what may still
 * change the layout around it once it is shown (the view read again after an
 * action); the element is brought back into view when that arrives, unless
 * the page was scrolled since it was shown: then the technician (or a click
 * that scrolled its target into view) has moved on, and pulling the page back
 * would move whatever is under the pointer.
 */
export function useReveal<T extends HTMLElement>(key: unknown, follow?: unknown) {
  const ref = useRef<T>(null);
  const shownAt = useRef<number | null>(null);
  const seen = useRef(follow);
  useEffect(() => {
    shownAt.current = null;
    if (!key) return;
    ref.current?.scrollIntoView?.({ block: "center" });
    shownAt.current = window.scrollY;
  }, [key]);
  useEffect(() => {
    if (Object.is(seen.current, follow)) return;
    seen.current = follow;
    if (!key || shownAt.current === null || window.scrollY !== shownAt.current) return;
    ref.current?.scrollIntoView?.({ block: "center" });
    shownAt.current = window.scrollY;
    // Runs only when `follow` changes; a new `key` is revealed by the effect above.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [follow]);
  return ref;
}
