import type { ComponentType } from "react";
import { useLanguage } from "../i18n/language";
import { AppsStep } from "./AppsStep";
import { ConnectStep } from "./ConnectStep";
import { FooterNavigation } from "./FooterNavigation";
import { InstallStep } from "./InstallStep";
import { PropertyStep } from "./PropertyStep";
import { ReleaseStep } from "./ReleaseStep";
import { ReportStep } from "./ReportStep";
import { RoomsStep } from "./RoomsStep";
import { STEP_IDS, type StepId } from "./state";
import type { StepProps } from "./StepProps";
import { SurveyStep } from "./SurveyStep";

const VIEWS: Record<Exclude<StepId, "login">, ComponentType<StepProps>> = {
  hotel: PropertyStep,
  survey: SurveyStep,
  connect: ConnectStep,
  release: ReleaseStep,
  rooms: RoomsStep,
  install: InstallStep,
  apps: AppsStep,
  report: ReportStep,
};

/** The step strip, the current step's title and view, and the footer. */
export function ProvisioningWizard(props: StepProps) {
  const { t } = useLanguage();
  const { wizard } = props;
  if (wizard.step === "login") return null;
  const current = STEP_IDS.indexOf(wizard.step);
  const View = VIEWS[wizard.step];
  return (
    <>
      <ol className="steps w-full" aria-label={t.app}>
        {STEP_IDS.slice(1).map((id, index) => (
          <li
            key={id}
            className={`step min-w-0 ${index + 1 <= current ? "step-primary" : ""}`}
            aria-current={id === wizard.step ? "step" : undefined}
          >
            <span className="hidden nav-label sm:inline">{t.steps[id]}</span>
          </li>
        ))}
      </ol>
      <h1 className="title">{t.steps[wizard.step]}</h1>
      <View key={wizard.step} {...props} />
      {wizard.step !== "report" && <FooterNavigation wizard={wizard} dispatch={props.dispatch} />}
    </>
  );
}
