import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/app.css";
import { Root } from "./app/Root";

createRoot(document.getElementById("root") as HTMLElement).render(
  <StrictMode>
    <Root />
  </StrictMode>,
);
