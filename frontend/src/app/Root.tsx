import { LanguageProvider } from "../i18n/language";
import { ApplicationFrame } from "./ApplicationFrame";
import { DevModeGuideHost } from "../guide/host";

export function Root() {
  return (
    <LanguageProvider>
      <DevModeGuideHost>
        <ApplicationFrame />
      </DevModeGuideHost>
    </LanguageProvider>
  );
}
