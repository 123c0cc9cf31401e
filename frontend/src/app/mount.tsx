// The page's views: React and the frame, rendered into the page's root.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { Root } from "./Root";

export function mount(element: HTMLElement): void {
  createRoot(element).render(
    <StrictMode>
      <Root />
    </StrictMode>,
  );
}
