#!/usr/bin/python3
"""The Debian package: built with cpack from the build folder, its control
fields, files, dependencies and copyright file checked, then unpacked into an
empty folder and started from there on a private X server until the window
shows the sign-in form.

usage: package_test.py CPACK CPACK_CONFIG VERSION SOURCE_DIR ARTIFACT_DIR
"""
import glob
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "shell"))
import accessible_form  # noqa: E402
import private_session  # noqa: E402

CPACK, CPACK_CONFIG, VERSION, SOURCE, ARTIFACTS = sys.argv[1:6]
NAME = "tarsel-installer"
ICON = "dev.morvane.tarselinstaller"
SUMMARY = "Tarsel Installer: provisions hotel Android TVs with the Tarsel IPTV launcher"
DEP5 = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
# What the package holds: every regular file, with its mode.
FILES = {
    "usr/bin/tarsel-installer": 0o755,
    f"usr/share/applications/{ICON}.desktop": 0o644,
    "usr/share/doc/tarsel-installer/copyright": 0o644,
    **{f"usr/share/icons/hicolor/{s}x{s}/apps/{ICON}.png": 0o644 for s in (32, 128, 256, 512)},
}
DEBIAN_SECTIONS = {"admin", "comm", "devel", "electronics", "misc", "net", "utils", "video", "x11"}
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        failures.append(what)


def run(*args, **kw):
    return subprocess.run(list(args), capture_output=True, text=True, check=True, **kw).stdout


def control(deb):
    """The control fields, continuation lines joined with line feeds."""
    fields, last = {}, None
    for line in run("dpkg-deb", "-f", deb).splitlines():
        if line.startswith(" ") and last:
            fields[last] += "\n" + line[1:]
        else:
            last, _, value = line.partition(":")
            fields[last] = value.strip()
    return fields


def contents(deb):
    """{path: (mode, owner)} of the package's entries, directories too."""
    entries = {}
    for line in run("dpkg-deb", "-c", deb).splitlines():
        perms, owner, _size, _day, _time, path = line.split(None, 5)
        entries[path.removeprefix("./").rstrip("/")] = (perms, owner)
    return entries


def mode_bits(perms):
    bits = 0
    for i, c in enumerate(perms[1:10]):
        bits |= (c != "-") << (8 - i)
    return bits


def depends_names(field):
    """The package names in a Depends field, alternatives included."""
    return {alt.split("(")[0].strip().split(":")[0] for dep in field.split(",") for alt in dep.split("|") if alt.strip()}


def needed_library_packages(binary):
    """The packages that hold the shared libraries the binary links."""
    sonames = re.findall(r"\(NEEDED\).*\[(.+)\]", run("readelf", "-d", binary))
    cache = run("ldconfig", "-p")
    owners = set()
    for so in sonames:
        m = re.search(r"^\s+" + re.escape(so) + r" \(.*x86-64.*\) => (\S+)$", cache, re.M) or \
            re.search(r"^\s+" + re.escape(so) + r" \(.*\) => (\S+)$", cache, re.M)
        if not m:
            owners.add(f"<{so} not found>")
            continue
        path = m.group(1)
        for candidate in (path, path.removeprefix("/usr") if path.startswith("/usr/") else "/usr" + path):
            r = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
            if r.returncode == 0:
                owners.add(r.stdout.split(":")[0])
                break
        else:
            owners.add(f"<{path} in no package>")
    return owners


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None


def paragraphs(text):
    """A Debian control-style file as a list of {field: value} paragraphs."""
    result = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields, last = {}, None
        for line in block.splitlines():
            if line.startswith((" ", "\t")) and last:
                fields[last] += "\n" + line.strip()
            else:
                last, _, value = line.partition(":")
                fields[last] = value.strip()
        result.append(fields)
    return result


def check_copyright(path):
    paras = paragraphs(open(path, encoding="utf-8").read())
    check(paras[0].get("Format") == DEP5, "copyright: machine-readable format header")
    files = [p for p in paras[1:] if "Files" in p]
    standalone = {p["License"].split("\n")[0] for p in paras[1:] if "Files" not in p and "License" in p}
    check(files and files[0]["Files"] == "*", "copyright: a Files: * paragraph for the program's own code")
    for p in files:
        check("Copyright" in p and "License" in p, f"copyright: {p['Files'].split()[0]} has Copyright and License")
        short, _, text = p.get("License", "").partition("\n")
        for name in re.split(r"\s+(?:and|or)\s+", short):
            check(bool(text) or name in standalone, f"copyright: licence {name!r} has its text")
    patterns = " ".join(p["Files"] for p in files).split()
    with open(os.path.join(SOURCE, "frontend", "package.json")) as f:
        bundled = json.load(f).get("dependencies", {})
    for dep in bundled:
        check(f"frontend/node_modules/{dep}/*" in patterns, f"copyright: the bundled {dep} is listed")


def login_texts():
    out = run("node", os.path.join(SOURCE, "tests", "journeys", "texts.mjs"))
    return json.loads(out)["id"]["login"]


def start_xvfb():
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        number = f.readline().strip()
    return xvfb, number


def wait_for(fn, limit):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = fn()
        if value:
            return value
        time.sleep(0.5)
    return None


def check_program(root):
    """Starts usr/bin/tarsel-installer of the unpacked tree with nothing of
    the build on its path, in an empty working folder, until the sign-in form
    is up; then quits it through its quit action."""
    login = login_texts()
    xvfb, number = start_xvfb()
    # The accessibility bus, started on demand by this session's bus, marks
    # the display it serves: this private one, not the display of the caller.
    subprocess.run(["dbus-update-activation-environment", f"DISPLAY=:{number}"], check=False)
    os.environ["DISPLAY"] = f":{number}"
    workdir = tempfile.mkdtemp(prefix="tarsel-package-cwd-")
    env = {k: v for k, v in os.environ.items() if k not in ("NO_AT_BRIDGE", "WAYLAND_DISPLAY", "LD_LIBRARY_PATH")}
    env.update(DISPLAY=f":{number}", PATH="/usr/local/bin:/usr/bin:/bin")
    log = open(os.path.join(ARTIFACTS, "program.log"), "w")
    app = subprocess.Popen([os.path.join(root, "usr/bin/tarsel-installer")], cwd=workdir, env=env,
                           stdout=log, stderr=subprocess.STDOUT)
    try:
        form = wait_for(lambda: app.poll() is not None or accessible_form.has_sign_in_form(NAME, login), 90)
        check(form and app.poll() is None, "the installed program opens its window at the sign-in form")
        subprocess.run(["import", "-display", env["DISPLAY"], "-window", "root", "-crop", "1100x760+0+0",
                        os.path.join(ARTIFACTS, "sign-in.png")], check=False)
        r = subprocess.run(["gdbus", "call", "--session", "--dest", "dev.morvane.tarselinstaller", "--object-path",
                            "/dev/morvane/tarselinstaller", "--method", "org.gtk.Actions.Activate", "quit", "[]",
                            "{}"], capture_output=True, text=True)
        check(r.returncode == 0, "quit action activated")
        try:
            rc = app.wait(timeout=20)
        except subprocess.TimeoutExpired:
            rc = None
        check(rc == 0, f"the program quits with 0 (got {rc})")
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    private_session.enter("tarsel-package-")
    os.makedirs(ARTIFACTS, exist_ok=True)
    out = tempfile.mkdtemp(prefix="tarsel-package-")
    r = subprocess.run([CPACK, "--config", CPACK_CONFIG, "-B", out], capture_output=True, text=True)
    print(r.stdout[-2000:], r.stderr[-2000:], flush=True)
    arch = run("dpkg", "--print-architecture").strip()
    deb = os.path.join(out, f"{NAME}_{VERSION}_{arch}.deb")
    ddeb = os.path.join(out, f"{NAME}-dbgsym_{VERSION}_{arch}.ddeb")
    check(r.returncode == 0 and os.path.exists(deb), "cpack builds " + os.path.basename(deb))
    if failures:
        sys.exit(1)

    # The control fields, by Debian's conventions.
    c = control(deb)
    check(c.get("Package") == NAME and c.get("Version") == VERSION and c.get("Architecture") == arch,
          f"package, version and architecture: {c.get('Package')} {c.get('Version')} {c.get('Architecture')}")
    check(c.get("Section") in DEBIAN_SECTIONS and c.get("Priority") == "optional",
          f"section {c.get('Section')!r}, priority {c.get('Priority')!r}")
    check(re.fullmatch(r"[^<>\n]+ <[^@\s<>]+@[^@\s<>]+\.[a-z]+>", c.get("Maintainer", "")) is not None,
          f"maintainer is a name and an address: {c.get('Maintainer')!r}")
    summary, _, long_text = c.get("Description", "").partition("\n")
    check(summary == SUMMARY and len(summary) < 80, "description: the short description as its synopsis")
    check(len(long_text.split()) > 10, "description: an extended description")

    # The file list: the program, its launcher entry, the icons, the copyright file; nothing else.
    entries = contents(deb)
    regular = {p: mode_bits(m) for p, (m, _) in entries.items() if m.startswith("-")}
    check(set(regular) == set(FILES), "file list: " + " ".join(sorted(set(regular) ^ set(FILES))))
    check(all(regular.get(p) == m for p, m in FILES.items()), "file modes 0755/0644")
    check(all(m.startswith(("-", "d")) for m, _ in entries.values()), "only files and folders")
    check(all(o == "root/root" for _, o in entries.values()), "everything owned by root")

    # Depends: exactly the packages of the shared libraries the binary links.
    root = os.path.join(out, "root")
    os.mkdir(root)
    run("dpkg-deb", "-x", deb, root)
    binary = os.path.join(root, "usr/bin/tarsel-installer")
    names = depends_names(c.get("Depends", ""))
    check(not any(n.endswith("-dev") for n in names), "no -dev package in Depends")
    check(not any(re.match(r"(lib)?node|npm", n) for n in names), "nothing of Node in Depends")
    expected = needed_library_packages(binary)
    check(names == expected, f"Depends is the linked libraries' packages (extra {sorted(names - expected)}, "
                             f"missing {sorted(expected - names)})")
    print("Depends:", c.get("Depends"))

    # The binary: optimised build, stripped, none of the demo's trust nor automation.
    sections = run("readelf", "-S", "-W", binary)
    check(".debug_info" not in sections and ".symtab" not in sections, "the installed binary is stripped")
    data = open(binary, "rb").read()
    check(b"TARSEL_DEMO_TLS" not in data, "no demo trust in the installed binary")
    check("webkit_web_context_set_automation_allowed" not in run("readelf", "--dyn-syms", "-W", binary),
          "no WebDriver automation in the installed binary")
    build_id = re.search(r"Build ID: ([0-9a-f]+)", run("readelf", "-n", binary)).group(1)
    if os.path.exists(ddeb):
        d = control(ddeb)
        check(d.get("Package") == f"{NAME}-dbgsym" and d.get("Depends") == f"{NAME} (= {VERSION})",
              "debug symbols package names the program's version")
        debug = f"usr/lib/debug/.build-id/{build_id[:2]}/{build_id[2:]}.debug"
        check(debug in contents(ddeb), "debug symbols match the installed binary's build id")
    else:
        check(False, "the debug symbols package is built")

    # apt takes the package as it is, its dependencies met from the archive.
    r = subprocess.run(["apt-get", "install", "-s", "-o", "Debug::NoLocking=1", "--no-install-recommends", deb],
                       capture_output=True, text=True)
    check(r.returncode == 0 and f"Inst {NAME} " in r.stdout, "apt install of the package (simulated)")

    # The desktop entry starts the installed program with the installed icon.
    with open(os.path.join(root, f"usr/share/applications/{ICON}.desktop")) as f:
        entry = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
    check(entry.get("Exec") == NAME and entry.get("Icon") == ICON, "desktop entry: Exec and Icon")
    for size in (32, 128, 256, 512):
        check(png_size(os.path.join(root, f"usr/share/icons/hicolor/{size}x{size}/apps/{ICON}.png")) == (size, size),
              f"icon {size}x{size} has its size")
    check_copyright(os.path.join(root, "usr/share/doc/tarsel-installer/copyright"))

    check_program(root)
    private_session.stop_keyring()
    if failures:
        print(f"package kept in {out}", file=sys.stderr)
        sys.exit(1)
    for f in glob.glob(os.path.join(out, "*.deb")):
        print(f"{os.path.basename(f)}: {os.path.getsize(f)} bytes")
    shutil.rmtree(out, ignore_errors=True)


main()
