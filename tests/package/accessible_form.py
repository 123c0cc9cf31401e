"""Reads a running program's window through the accessibility bus (AT-SPI),
the way a screen reader does: no automation build and no test hook in the
program, only what GTK and WebKit expose for every application. Needs
Debian's python3 (python3-gi, gir1.2-atspi-2.0) and a session bus."""
import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def _children(node):
    try:
        count = node.get_child_count()
    except GLib.Error:  # the node went away while the page changed
        return []
    found = []
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except GLib.Error:
            continue
        if child is not None:
            found.append(child)
    return found


def _describe(node):
    try:
        return node.get_role_name(), node.get_name()
    except GLib.Error:
        return None, None


def _walk(node):
    """(role, name, node) for node and everything below it."""
    todo = [node]
    while todo:
        n = todo.pop()
        role, name = _describe(n)
        yield role, name, n
        todo.extend(reversed(_children(n)))


def applications(name):
    """The accessible applications registered under name."""
    return [app for app in _children(Atspi.get_desktop(0)) if _describe(app)[1] == name]


def has_sign_in_form(app_name, login):
    """True when an application app_name shows a form named login["title"]
    holding the email and password fields and the sign-in button, named by
    the page's own texts (login: the front end's "login" dictionary)."""
    wanted = {("entry", login["email"]), ("password text", login["password"]), ("push button", login["submit"])}
    for app in applications(app_name):
        for role, name, node in _walk(app):
            if role == "form" and name == login["title"]:
                inside = {(r, n) for r, n, _ in _walk(node)}
                if wanted <= inside:
                    return True
    return False
