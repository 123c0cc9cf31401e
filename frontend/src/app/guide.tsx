import { ArrowLeft } from "lucide-react";
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";
import { useLanguage } from "../i18n/language";

export type GuideTarget = "allow" | "wireless" | undefined;

const GuideContext = createContext<{ openDevModeGuide: (target?: GuideTarget) => void }>({
  openDevModeGuide: () => undefined,
});

export function useDevModeGuide() {
  return useContext(GuideContext);
}

/** Hosts the developer-mode guide above the page; its full content comes with the guide view. */
export function DevModeGuideHost({ children }: { children: ReactNode }) {
  const { t } = useLanguage();
  const [open, setOpen] = useState(false);
  const openDevModeGuide = useCallback(() => setOpen(true), []);
  const value = useMemo(() => ({ openDevModeGuide }), [openDevModeGuide]);
  return (
    <GuideContext.Provider value={value}>
      {children}
      {open && (
        <div className="fixed inset-0 z-50 overflow-y-auto bg-paper" role="dialog" aria-labelledby="devmode-title">
          <div className="sticky top-0 flex items-center gap-2 bg-black p-2 text-paper">
            <button type="button" className="btn btn-ghost btn-sm" onClick={() => setOpen(false)}>
              <ArrowLeft size={16} aria-hidden="true" />
              {t.devmode.back}
            </button>
            <span className="nav-label">{t.devmode.menu}</span>
          </div>
          <div className="mx-auto flex max-w-wizard flex-col gap-4 p-4">
            <h2 id="devmode-title" className="title">
              {t.devmode.title}
            </h2>
            <p>{t.devmode.intro}</p>
          </div>
        </div>
      )}
    </GuideContext.Provider>
  );
}
