import "./styles/app.css";
import { pageServices } from "./app/services";
import { startFrame } from "./app/start";

// The browser-test build hands the tests the page's own session and server
// client; every other build leaves this out.
if (import.meta.env.MODE === "e2e") Object.assign(window, { __tarselE2E: pageServices() });

// The frame's first backend call goes out now, before the view library and
// the frame are even parsed (the page fetches them alongside this script);
// the frame takes over the same run.
startFrame(pageServices());

void import("./app/mount").then(({ mount }) => mount(document.getElementById("root") as HTMLElement));
