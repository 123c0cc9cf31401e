import { useLanguage } from "../i18n/language";
import { useReveal } from "../shared/reveal";
import { codeMessage, type TextDictionary } from "../i18n/texts";

/**
 * An action's result as codes: an outcome code (its text from the code table)
 * or the success text of an action. The text is looked up at render time, so
 * a language switch changes a message already shown.
 */
export type OutcomeValue = {
  kind: "error" | "ok";
  code?: string;
  done?: keyof TextDictionary["ws"]["done"];
  detail?: string;
} | null;

/** An action's result: an alert for an error, a status line for success. */
export function OutcomeMessage({ value, follow }: { value: OutcomeValue; follow?: unknown }) {
  const { t } = useLanguage();
  const revealError = useReveal<HTMLDivElement>(value?.kind === "error" ? value : null, follow);
  const revealOk = useReveal<HTMLParagraphElement>(value?.kind === "ok" ? value : null, follow);
  if (!value) return null;
  const text = value.done ? t.ws.done[value.done] : codeMessage(t.ws, value.code);
  const detail = value.detail && <span className="mt-1 block break-all font-mono text-xs">{value.detail}</span>;
  if (value.kind === "error") {
    return (
      <div ref={revealError} role="alert" className="alert alert-error block break-words">
        {text}
        {detail}
      </div>
    );
  }
  return (
    <p ref={revealOk} role="status" className="break-words text-success">
      {text}
      {detail}
    </p>
  );
}
