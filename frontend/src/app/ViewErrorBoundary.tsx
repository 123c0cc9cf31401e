// Keeps a view that throws while rendering from blanking the window: the
// frame's header stays, and in place of the view a short message offers the
// diagnostic log and a way back.
import { TriangleAlert } from "lucide-react";
import { Component, type ErrorInfo, type ReactNode } from "react";
import { CopyDiagnosticsButton } from "../diag/CopyDiagnosticsButton";
import { recordError } from "../diag/errors";
import { useLanguage } from "../i18n/language";
import { errorText } from "../shared/errorText";

export interface WayBack {
  label: string;
  onClick: () => void;
}

interface Props {
  /** A new value (another view, another sign-in) shows the views again. */
  resetKey: string;
  diagnostics: () => Promise<string> | string;
  waysBack: WayBack[];
  children: ReactNode;
}

export class ViewErrorBoundary extends Component<Props, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    const where = info.componentStack?.trim().split("\n")[0]?.trim() ?? "";
    recordError("view", `${errorText(error, String)}${where ? ` (${where})` : ""}`);
  }

  componentDidUpdate(previous: Props): void {
    if (this.state.failed && previous.resetKey !== this.props.resetKey) this.setState({ failed: false });
  }

  render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return <ViewFailed diagnostics={this.props.diagnostics} waysBack={this.props.waysBack} />;
  }
}

function ViewFailed({ diagnostics, waysBack }: Pick<Props, "diagnostics" | "waysBack">) {
  const { t } = useLanguage();
  return (
    <div role="alert" className="card border border-line bg-mist">
      <div className="card-body gap-3 p-4">
        <h2 className="title flex items-center gap-2">
          <TriangleAlert size={20} aria-hidden="true" />
          {t.crash.title}
        </h2>
        <p>{t.crash.body}</p>
        <CopyDiagnosticsButton build={diagnostics} />
        <div className="flex flex-wrap gap-2">
          {waysBack.map((way) => (
            <button key={way.label} type="button" className="btn btn-primary" onClick={way.onClick}>
              {way.label}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
