// Test helpers over the bridge, in the page's own words.
const handler = window.webkit.messageHandlers.tarsel;
window.call = async (cmd, args) => JSON.parse(await handler.postMessage(JSON.stringify({ cmd, args })));
window.callOutcome = async (cmd, args) => {
  try {
    return { ok: await window.call(cmd, args) };
  } catch (e) {
    return { err: e.message };
  }
};
window.received = [];
window.__tarselEvents = {
  deliver(id, name, payload) {
    window.received.push({ id, name, payload });
  },
};
window.pageReady = true;
