// The wizard's views open the developer-mode guide only through its own button.
export { DevModeGuideButton } from "../guide/DevModeGuideButton";
export type { GuideTarget } from "../guide/host";
