import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/app.css";
import { Root } from "./app/Root";
import { pageServices } from "./app/services";

// The browser-test build hands the tests the page's own session and server
// client; every other build leaves this out.
if (import.meta.env.MODE === "e2e") Object.assign(window, { __tarselE2E: pageServices() });

createRoot(document.getElementById("root") as HTMLElement).render(
  <StrictMode>
    <Root />
  </StrictMode>,
);
