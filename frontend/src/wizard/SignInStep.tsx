import { useState, type FormEvent } from "react";
import { ApiError, UnexpectedAnswerError } from "../api/request";
import type { InstallerApiClient, MeAnswer } from "../api/client";
import { useLanguage } from "../i18n/language";
import type { SessionManager } from "../session/manager";
import { Spinner } from "../shared/Spinner";

export function SignInStep(props: {
  client: InstallerApiClient;
  session: SessionManager;
  server: string;
  setServer: (value: string) => void;
  notice: string | null;
  /** The sign-in succeeded, with the account's e-mail address as typed. */
  onLoggedIn: (me: MeAnswer, email: string) => void;
}) {
  const { t } = useLanguage();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  // Which failure, so the text follows the language shown.
  const [error, setError] = useState<"failed" | "offline" | "unexpected" | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setBusy(true);
    setError(null);
    try {
      const answer = await props.client.login(email, password);
      await props.session.signIn(answer, props.server);
      const me = await props.client.me();
      // Cleared only once the whole sign-in succeeded, so a retry needs no retyping.
      setPassword("");
      props.onLoggedIn(me, email);
    } catch (failure) {
      // A failed sign-in never leaves a half-signed-in state behind.
      if (props.session.current) await props.session.signOut();
      setError(
        failure instanceof UnexpectedAnswerError
          ? "unexpected"
          : failure instanceof ApiError && failure.status >= 400 && failure.status <= 499
            ? "failed"
            : "offline",
      );
    } finally {
      setBusy(false);
    }
  };

  return (
    <form className="flex flex-col gap-4" onSubmit={submit} aria-labelledby="login-title">
      <p id="login-title" className="font-semibold">
        {t.login.title}
      </p>
      <label className="flex flex-col gap-1">
        <span className="nav-label">{t.login.email}</span>
        <input
          className="input w-full"
          type="email"
          autoComplete="username"
          required
          value={email}
          onChange={(e) => setEmail(e.target.value)}
        />
      </label>
      <label className="flex flex-col gap-1">
        <span className="nav-label">{t.login.password}</span>
        <input
          className="input w-full"
          type="password"
          autoComplete="current-password"
          required
          value={password}
          onChange={(e) => setPassword(e.target.value)}
        />
      </label>
      <details>
        <summary className="nav-label cursor-pointer">{t.login.server}</summary>
        <input
          className="input mt-2 w-full"
          aria-label={t.login.server}
          autoCapitalize="off"
          autoCorrect="off"
          spellCheck={false}
          value={props.server}
          onChange={(e) => props.setServer(e.target.value)}
        />
      </details>
      {error ? (
        <div role="alert" className="alert alert-error">
          {t.login[error]}
        </div>
      ) : (
        props.notice && (
          <div role="status" className="alert alert-info">
            {props.notice}
          </div>
        )
      )}
      <p className="text-sm text-ink-muted">{t.login.remember}</p>
      <button type="submit" className="btn btn-primary" disabled={busy}>
        {busy && <Spinner />}
        {t.login.submit}
      </button>
    </form>
  );
}
