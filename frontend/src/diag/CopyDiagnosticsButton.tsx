import { Clipboard } from "lucide-react";
import { useState } from "react";
import { useLanguage } from "../i18n/language";
import { copyToClipboard } from "./clipboard";

export function CopyDiagnosticsButton({ build }: { build: () => Promise<string> | string }) {
  const { t } = useLanguage();
  const [result, setResult] = useState<{ text: string; copied: boolean } | null>(null);
  const [busy, setBusy] = useState(false);

  const onCopy = async () => {
    setBusy(true);
    try {
      const text = await build();
      setResult({ text, copied: await copyToClipboard(text) });
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="flex flex-col gap-2">
      <button type="button" className="btn btn-outline btn-sm self-start" onClick={onCopy} disabled={busy}>
        <Clipboard size={16} aria-hidden="true" />
        {t.diag.copy}
      </button>
      {result?.copied && (
        <p role="status" className="text-sm text-success">
          {t.diag.copied}
        </p>
      )}
      {result && !result.copied && (
        <div role="status" className="flex flex-col gap-2">
          <p className="text-sm text-danger">{t.diag.copyFailed}</p>
          <textarea
            className="textarea textarea-bordered w-full font-mono text-xs"
            rows={8}
            readOnly
            aria-label={t.diag.copy}
            value={result.text}
            onFocus={(event) => event.currentTarget.select()}
          />
        </div>
      )}
    </div>
  );
}
