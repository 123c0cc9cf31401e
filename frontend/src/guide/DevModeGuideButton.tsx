import { BookOpen } from "lucide-react";
import { useLanguage } from "../i18n/language";
import { useDevModeGuide, type GuideTarget } from "./host";

/** The tall "see how" button that opens the guide at its target. */
export function DevModeGuideButton({ target }: { target?: GuideTarget }) {
  const { t } = useLanguage();
  const { openDevModeGuide } = useDevModeGuide();
  return (
    <button
      type="button"
      className="btn btn-outline h-auto min-h-12 w-full justify-start py-2 text-left"
      onClick={() => openDevModeGuide(target)}
    >
      <BookOpen size={20} aria-hidden="true" className="shrink-0" />
      <span className="min-w-0">{t.devmode.open}</span>
    </button>
  );
}
