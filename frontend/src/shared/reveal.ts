import { useEffect, useRef } from "react";

/**
 * A ref whose element is scrolled to the middle of the window whenever `key`
 * takes a new non-empty value: a result that appears at the end of a long view
 * is then not left under the sticky footer. `follow` names what may still
 * change the layout around it once it is shown (the view read again after an
 * action); the element is brought back into view when that arrives.
 */
export function useReveal<T extends HTMLElement>(key: unknown, follow?: unknown) {
  const ref = useRef<T>(null);
  useEffect(() => {
    if (key) ref.current?.scrollIntoView?.({ block: "center" });
    // `key` is read through the closure; `follow` only re-runs the reveal.
  }, [key, follow]);
  return ref;
}
