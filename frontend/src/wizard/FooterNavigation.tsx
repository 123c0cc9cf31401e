import { useLanguage } from "../i18n/language";
import { canGoBack, canGoNext, type WizardAction, type WizardState } from "./state";

/** Back and Next, each enabled exactly when its rule allows the move. */
export function FooterNavigation({
  wizard,
  dispatch,
}: {
  wizard: WizardState;
  dispatch: (action: WizardAction) => void;
}) {
  const { t } = useLanguage();
  return (
    <nav
      className="sticky bottom-0 mt-auto flex justify-between gap-2 border-t border-line bg-paper py-2"
      aria-label={t.steps[wizard.step]}
    >
      <button
        type="button"
        className="btn btn-outline"
        disabled={!canGoBack(wizard)}
        onClick={() => dispatch({ type: "back" })}
      >
        {t.common.back}
      </button>
      <button
        type="button"
        className="btn btn-primary"
        disabled={!canGoNext(wizard)}
        onClick={() => dispatch({ type: "next" })}
      >
        {t.common.next}
      </button>
    </nav>
  );
}
