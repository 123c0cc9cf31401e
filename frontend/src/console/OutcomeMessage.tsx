export type OutcomeValue = { kind: "error" | "ok"; text: string; detail?: string } | null;

/** An action's result: an alert for an error, a status line for success. */
export function OutcomeMessage({ value }: { value: OutcomeValue }) {
  if (!value) return null;
  const detail = value.detail && <span className="mt-1 block break-all font-mono text-xs">{value.detail}</span>;
  if (value.kind === "error") {
    return (
      <div role="alert" className="alert alert-error block break-words">
        {value.text}
        {detail}
      </div>
    );
  }
  return (
    <p role="status" className="break-words text-success">
      {value.text}
      {detail}
    </p>
  );
}
