"""The journeys' bed: the demo's world (tools/demo/demo_setup.py) and the
automation build of the program driven through WebKitWebDriver on a private
X server. Elements are found by what the technician sees: labels, roles,
button texts and accessible names from the front end's own dictionaries.

    with Journey("provisioning") as j:
        j.open()
        j.sign_in()
        j.click_button(j.t["common"]["next"])
"""
import base64
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "demo"))
import demo_setup  # noqa: E402

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"
PROGRAM = os.environ.get("TARSEL_AUTOMATION_PROGRAM", "")
ARTIFACTS = os.environ.get("TARSEL_JOURNEY_ARTIFACTS", os.path.join(HERE, "..", "..", "build", "artifacts", "journeys"))


def load_texts():
    out = subprocess.run(["node", os.path.join(HERE, "texts.mjs")], capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


def xpath_literal(text):
    if "'" not in text:
        return f"'{text}'"
    if '"' not in text:
        return f'"{text}"'
    return "concat(" + ", \"'\", ".join(f"'{p}'" for p in text.split("'")) + ")"


class WebDriverError(RuntimeError):
    pass


class Journey:
    def __init__(self, name, tvs=demo_setup.DEMO_TVS, lang="id"):
        self.name = name
        self.root = tempfile.mkdtemp(prefix=f"tarsel-journey-{name}-")
        self.demo = demo_setup.Demo(self.root, tvs)
        self.texts = load_texts()
        self.t = self.texts[lang]
        self.xvfb = self.driver = None
        self.session = None
        self.base = None
        os.makedirs(ARTIFACTS, exist_ok=True)

    # --- the world ---
    def __enter__(self):
        try:
            self.demo.start()
            self._display()
            self._driver()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and self.session:
            try:
                self.screenshot("failure")
            except Exception:
                pass
            try:
                # What the window showed, for a failure seen only on another machine.
                text = self.script("return document.body.innerText")
                print("the window showed:\n" + (text or "")[:3000], file=sys.stderr)
                aims = self.script("return JSON.stringify(window.__journeyClicks || [])")
                print("the last clicks (aimed, taken):\n" + aims, file=sys.stderr)
            except Exception:
                pass
        try:
            self.close()
        except Exception:
            pass
        for p in (self.driver, self.xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
        self.demo.stop()
        if kind is None:
            self.demo.remove()
        else:
            print(f"journey world kept in {self.root}", file=sys.stderr)
            global web_process_died
            try:
                with open(os.path.join(self.root, "webdriver.log"), errors="replace") as f:
                    web_process_died = WEB_PROCESS_DIED in f.read()
            except OSError:
                pass
        return False

    def _display(self):
        given = os.environ.get("TARSEL_JOURNEY_DISPLAY")
        if given:  # an X server the caller started (outside any network namespace)
            self.demo.env["DISPLAY"] = given
            self.demo.env.pop("WAYLAND_DISPLAY", None)
            return
        self.xvfb, number = start_xvfb()
        self.demo.env["DISPLAY"] = f":{number}"
        self.demo.env.pop("WAYLAND_DISPLAY", None)

    def _display_state(self):
        display = self.demo.env.get("DISPLAY", "")
        if not self.xvfb:
            return f"display {display} (the caller's)"
        state = "running" if self.xvfb.poll() is None else f"ended with {self.xvfb.returncode}"
        path = f"/tmp/.X11-unix/X{display.lstrip(':')}"
        try:
            with socket.socket(socket.AF_UNIX) as s:
                s.settimeout(5)
                s.connect(path)
            reachable = "takes connections"
        except OSError as e:
            reachable = f"refuses connections ({e})"
        return f"Xvfb of {display} {state}, {path} {reachable}"

    def _driver(self):
        port = demo_setup.free_port()
        self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}", "--host=127.0.0.1"], env=self.demo.env,
                                       stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.root, "webdriver.log"), "a"))
        self.base = f"http://127.0.0.1:{port}"
        for _ in range(200):
            try:
                self.request("GET", "/status", session=False)
                return
            except Exception:
                time.sleep(0.05)
        raise RuntimeError("WebKitWebDriver did not start")

    def request(self, method, path, body=None, session=True, timeout=120):
        url = self.base + (f"/session/{self.session}" if session else "") + path
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(url, data=data, method=method, headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise WebDriverError(f"{method} {path}: {e.code} {e.read().decode(errors='replace')[:400]}")

    # --- the program ---
    def open(self):
        """Starts the program (a new WebDriver session) and waits for its page."""
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "tarsel-installer",
            "webkitgtk:browserOptions": {"binary": PROGRAM, "args": []}}}}
        for attempt in (1, 2):
            try:
                self.session = self.request("POST", "/session", caps, session=False, timeout=60)["sessionId"]
                break
            except (OSError, WebDriverError) as e:
                # Seen rarely under load: a restarted program that finds no
                # display ("cannot open the display" in webdriver.log) and a
                # driver left waiting for it. Say what the X server was
                # doing, then start over once with a new driver.
                print(f"the program did not start ({e}); {self._display_state()}", file=sys.stderr)
                if attempt == 2:
                    raise
                self.driver.terminate()
                try:
                    self.driver.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.driver.kill()
                self._driver()
        self.request("POST", "/timeouts", {"implicit": 0, "script": 120000})
        self.wait(lambda: self.script("return document.readyState") == "complete", "the page loads")

    def close(self):
        """Closes the window: the program ends."""
        if not self.session:
            return
        programs = self._programs()
        try:
            self.request("DELETE", "")
        finally:
            self.session = None
        end = time.time() + 20
        while any(os.path.exists(f"/proc/{pid}") and _alive(pid) for pid in programs) and time.time() < end:
            time.sleep(0.1)

    def restart(self):
        self.close()
        self.open()

    def _programs(self):
        """The program processes the driver started (its children)."""
        pids = []
        if self.driver:
            try:
                for task in os.listdir(f"/proc/{self.driver.pid}/task"):
                    with open(f"/proc/{self.driver.pid}/task/{task}/children") as f:
                        pids += [int(p) for p in f.read().split()]
            except OSError:
                pass
        return pids

    # --- finding and acting ---
    def script(self, source, *args):
        return self.request("POST", "/execute/sync", {"script": source, "args": list(args)})

    def find_all(self, xpath):
        return [e[ELEMENT] for e in self.request("POST", "/elements", {"using": "xpath", "value": xpath})]

    def wait(self, condition, what, timeout=60):
        end = time.time() + timeout
        last = None
        while time.time() < end:
            try:
                value = condition()
                if value:
                    return value
            except WebDriverError as e:
                last = e
            time.sleep(0.1)
        raise AssertionError(f"timed out waiting for {what}" + (f" ({last})" if last else ""))

    def find(self, xpath, what=None, timeout=60):
        return self.wait(lambda: next(iter(self.find_all(xpath)), None), what or xpath, timeout)

    def visible(self, element):
        return self.request("GET", f"/element/{element}/displayed")

    def button_xpath(self, name, exact=True, within=""):
        n = xpath_literal(name)
        match = f"normalize-space()={n}" if exact else f"contains(normalize-space(), {n})"
        return (f"{within}//button[{match} or @aria-label={n} or @title={n}]"
                f" | {within}//*[@role='button' or @role='tab' or @role='menuitem'][{match} or @aria-label={n}]")

    def click_button(self, name, timeout=60, exact=True, within=""):
        def enabled():
            for e in self.find_all(self.button_xpath(name, exact, within)):
                if self.visible(e) and self.request("GET", f"/element/{e}/enabled"):
                    return e
            return None
        e = self.wait(enabled, f"button '{name}'", timeout)
        self.click(e)
        return e

    def click(self, element):
        # A view still settling (an answer that changes the layout after a
        # mode switch) would move the target between aim and click: aim
        # again until the target and the page stay put for two readings.
        last, end = None, time.time() + 5
        while time.time() < end:
            place = self.script(AIM, self.el(element))
            if place == last:
                break
            last = place
            time.sleep(0.15)
        self.request("POST", f"/element/{element}/click", {})

    def el(self, element):
        """An element as a script argument."""
        return {ELEMENT: element}

    def field_xpath(self, label):
        n = xpath_literal(label)
        return (f"//label[.//*[normalize-space()={n}] or normalize-space()={n}]//*[self::input or self::textarea or self::select]"
                f" | //*[self::input or self::textarea or self::select][@aria-label={n} or @placeholder={n}]"
                f" | //*[@id=//label[normalize-space()={n}]/@for]")

    def field(self, label, timeout=60):
        return self.wait(lambda: next((e for e in self.find_all(self.field_xpath(label)) if self.visible(e)), None),
                         f"field '{label}'", timeout)

    def type_into(self, label, text, clear=True):
        e = self.field(label)
        if not clear:
            self.request("POST", f"/element/{e}/value", {"text": text})
            return e

        # A view may still be settling from the previous action (a form that
        # clears itself once its request answered), so the text is typed
        # again until the field holds exactly it.
        def typed():
            self.request("POST", f"/element/{e}/clear", {})
            self.request("POST", f"/element/{e}/value", {"text": text})
            time.sleep(0.2)
            return self.request("GET", f"/element/{e}/property/value") == text
        self.wait(typed, f"'{text}' in the field '{label}'", timeout=20)
        return e

    def check(self, label):
        """Ticks the checkbox or switch with this label."""
        self.tick(self.field(label), label)

    def tick(self, element, what="the checkbox"):
        def ticked():
            if self.request("GET", f"/element/{element}/property/checked"):
                return True
            self.click(element)
            time.sleep(0.2)
            return self.request("GET", f"/element/{element}/property/checked")
        self.wait(ticked, f"{what} ticked", timeout=10)

    def text_xpath(self, text, within=""):
        n = xpath_literal(text)
        # The innermost elements whose whole text holds it (JSX splits texts into several nodes).
        return f"{within}//*[not(self::script)][contains(normalize-space(.), {n})][not(*[contains(normalize-space(.), {n})])]"

    def wait_text(self, text, timeout=60):
        return self.wait(lambda: next((e for e in self.find_all(self.text_xpath(text)) if self.visible(e)), None),
                         f"the text '{text}'", timeout)

    def has_text(self, text):
        return any(self.visible(e) for e in self.find_all(self.text_xpath(text)))

    def page_text(self):
        return self.script("return document.body.innerText")

    def screenshot(self, name):
        """Saves the window's view as an artefact; a view not painted yet is retried."""
        for attempt in range(5):
            try:
                png = base64.b64decode(self.request("GET", "/screenshot"))
                break
            except WebDriverError:
                if attempt == 4:
                    raise
                time.sleep(0.5)
        path = os.path.join(ARTIFACTS, f"{self.name}-{name}.png")
        with open(path, "wb") as f:
            f.write(png)
        return png

    # --- common steps ---
    def sign_in(self):
        """Signs in with the demo account, the server field set to the demo server."""
        login = self.t["login"]
        self.type_into(login["email"], self.demo.server["account"]["email"])
        self.type_into(login["password"], self.demo.server["account"]["password"])
        server = self.find(self.field_xpath(login["server"]), "the server field")
        if self.script("const d = arguments[0].closest('details'); return !!d && !d.open", {ELEMENT: server}):
            summary = self.find(f"//summary[normalize-space()={xpath_literal(login['server'])}]")
            self.request("POST", f"/element/{summary}/click", {})
        self.type_into(login["server"], self.demo.server["url"])
        self.click_button(login["submit"])
        self.wait_signed_in()

    def wait_signed_in(self, timeout=60):
        self.wait(lambda: any(self.visible(e) for e in self.find_all(self.button_xpath(self.t["common"]["logout"]))),
                  "the signed-in header", timeout)


# Centres the element (the wizard's sticky footer would take a click at the
# bottom edge), notes where the click is aimed and where the page takes it,
# so that a failure can say what a click hit, and answers where the element
# and the page stand.
AIM = """
const e = arguments[0];
e.scrollIntoView({block: 'center'});
const log = window.__journeyClicks || (window.__journeyClicks = []);
if (!window.__journeyListening) {
  window.__journeyListening = true;
  document.addEventListener('click', (ev) => {
    const t = ev.target;
    log.push({taken: [ev.clientX, ev.clientY, window.scrollY], target: (t.outerHTML || String(t)).slice(0, 200)});
  }, true);
}
const r = e.getBoundingClientRect();
log.push({aimed: [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2), window.scrollY],
          at: (e.outerHTML || '').slice(0, 120)});
if (log.length > 12) log.splice(0, log.length - 12);
return [r.x, r.y, r.width, r.height, window.scrollY, document.documentElement.scrollHeight];
"""


def start_xvfb():
    """A private X server on a free display; answers (process, display number).
    Start it in the root network namespace: an X server started inside another
    one takes over the socket file of a display already in use outside."""
    r, w = os.pipe()
    # -noreset: the server does not start over each time its last client
    # leaves, which is what a restart of the program makes it do.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x900x24", "-nolisten", "tcp", "-noreset"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        number = f.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    return xvfb, number


def _alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split()[2] != "Z"
    except OSError:
        return False


# What the program prints when the page's web process died; the window
# loads the page again, but the driver's session ends with the old page.
WEB_PROCESS_DIED = "the page's web process crashed"
web_process_died = False


def run(journey):
    """Runs one journey function and exits with its status. A journey whose
    web process died under it (seen under load, inside WebKit and Mesa's
    software renderer, never in our code) is run once more, and says so."""
    import traceback
    global web_process_died
    for attempt in (1, 2):
        web_process_died = False
        try:
            journey()
        except Exception:
            traceback.print_exc()
            if attempt == 1 and web_process_died:
                print("the web process died under the journey; running it once more", file=sys.stderr)
                continue
            print("FAIL")
            sys.exit(1)
        print("ok")
        sys.exit(0)
