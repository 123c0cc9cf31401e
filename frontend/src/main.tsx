import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/app.css";
import { Root } from "./app/Root";
import { pageServices } from "./app/services";
import { startFrame } from "./app/start";

// The browser-test build hands the tests the page's own session and server
// client; every other build leaves this out.
if (import.meta.env.MODE === "e2e") Object.assign(window, { __tarselE2E: pageServices() });

// The frame's first backend call goes out now, not after the first render
// and paint; the frame takes over the same run.
startFrame(pageServices());

createRoot(document.getElementById("root") as HTMLElement).render(
  <StrictMode>
    <Root />
  </StrictMode>,
);
