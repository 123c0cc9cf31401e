// The one way every view opens the developer-mode guide: the host wraps the
// application, remembers who opened the guide and ties it to the browser history.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { DevModeGuide } from "./DevModeGuide";

/** `allow` is step 5 (allow debugging), `wireless` the wireless-debugging section; none is the top. */
export type GuideTarget = "allow" | "wireless";

export const GUIDE_HISTORY_MARKER = "tarselDevModeGuide";

interface GuideContextValue {
  openDevModeGuide: (target?: GuideTarget) => void;
}

const GuideContext = createContext<GuideContextValue>({ openDevModeGuide: () => undefined });

export function useDevModeGuide(): GuideContextValue {
  return useContext(GuideContext);
}

function entryCarriesMarker(): boolean {
  const state = window.history.state as Record<string, unknown> | null;
  return state !== null && typeof state === "object" && state[GUIDE_HISTORY_MARKER] === true;
}

export function DevModeGuideHost({ children }: { children: ReactNode }) {
  // null while hidden; { target } (possibly without one) while shown.
  const [shown, setShown] = useState<{ target?: GuideTarget } | null>(null);
  const opener = useRef<HTMLElement | null>(null);

  const openDevModeGuide = useCallback((target?: GuideTarget) => {
    const focused = document.activeElement;
    if (focused instanceof HTMLElement && focused !== document.body && document.contains(focused))
      opener.current = focused;
    try {
      window.history.pushState({ [GUIDE_HISTORY_MARKER]: true }, "");
    } catch {
      // Without a history entry the guide still opens; Back then only hides it.
    }
    setShown({ target });
  }, []);

  const hide = useCallback(() => {
    setShown(null);
    const element = opener.current;
    opener.current = null;
    // After the guide has left the page, so the opener can take the focus.
    if (element) queueMicrotask(() => element.isConnected && element.focus());
  }, []);

  const close = useCallback(() => {
    const stepBack = entryCarriesMarker();
    hide();
    if (stepBack) window.history.back();
  }, [hide]);

  const visible = shown !== null;
  useEffect(() => {
    if (!visible) return;
    const onPop = () => hide();
    const previous = document.body.style.overflow;
    document.body.style.overflow = "hidden";
    window.addEventListener("popstate", onPop);
    return () => {
      window.removeEventListener("popstate", onPop);
      document.body.style.overflow = previous;
    };
  }, [visible, hide]);

  const value = useMemo(() => ({ openDevModeGuide }), [openDevModeGuide]);
  return (
    <GuideContext.Provider value={value}>
      {children}
      {shown && <DevModeGuide target={shown.target} onClose={close} />}
    </GuideContext.Provider>
  );
}
