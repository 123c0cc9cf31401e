#!/bin/sh
# Runs a command with a display: the one given, or a private Xvfb.
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
