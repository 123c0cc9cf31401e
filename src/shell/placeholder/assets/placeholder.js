// Shown when the program was built without the front end's build output.
const bridge = window.webkit?.messageHandlers?.tarsel;
const root = document.getElementById("root");
async function show(cmd) {
  const line = document.createElement("pre");
  try {
    line.textContent = cmd + ": " + (await bridge.postMessage(JSON.stringify({ cmd, args: {} })));
  } catch (e) {
    line.textContent = cmd + ": " + (e && e.message);
  }
  root.appendChild(line);
}
if (bridge) {
  show("platform_info");
  show("app_version");
}
