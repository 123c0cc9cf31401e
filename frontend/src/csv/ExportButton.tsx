import { Download } from "lucide-react";
import { useState } from "react";
import type { BackendBridge } from "../bridge/backend";
import { useLanguage } from "../i18n/language";
import { fillPlaceholders } from "../i18n/texts";
import { Spinner } from "../shared/Spinner";
import { saveCsv, type SaveResult } from "./save";

/**
 * An export button with its result line: where the file was written, or why
 * it was not. `make` builds the file name and contents at the press.
 */
export function ExportButton(props: {
  bridge: Pick<BackendBridge, "saveReport">;
  label: string;
  make: () => { fileName: string; contents: string };
  /** Templates with {path} and {error}. */
  savedText: string;
  failedText: string;
  disabled?: boolean;
}) {
  const { t } = useLanguage();
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<SaveResult | null>(null);

  const onExport = async () => {
    setBusy(true);
    setResult(null);
    const { fileName, contents } = props.make();
    setResult(await saveCsv(props.bridge, fileName, contents));
    setBusy(false);
  };

  return (
    <div className="flex min-w-0 flex-col gap-1">
      <button type="button" className="btn btn-outline self-start" disabled={busy || props.disabled} onClick={onExport}>
        {busy ? <Spinner /> : <Download size={16} aria-hidden="true" />}
        {props.label}
      </button>
      {result && "path" in result && (
        <p role="status" className="break-all text-sm text-success">
          {fillPlaceholders(props.savedText, { path: result.path })}
        </p>
      )}
      {result && "error" in result && (
        <p role="alert" className="break-words text-sm text-danger">
          {fillPlaceholders(props.failedText, { error: result.error || t.hints.unknown })}
        </p>
      )}
    </div>
  );
}
