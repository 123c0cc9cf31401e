#!/bin/sh
# The session outlives the program: one run stores it, the next reads it,
# through the real commands (run inside with_keyring.sh).
#   program_restart_test.sh TARSEL_INVOKE
set -eu
invoke=$1
expect() {
  if [ "$1" != "$2" ]; then
    echo "FAIL: expected [$2], got [$1]"
    exit 1
  fi
  echo "ok   $2"
}
expect "$("$invoke" secure_status)" 'ok {"persistent":true,"backend":"secret-service","reason":null}'
expect "$("$invoke" secure_set '{"value":"{\"v\":1,\"server\":\"https://s.example\"}"}')" 'ok null'
expect "$("$invoke" secure_get)" 'ok "{\"v\":1,\"server\":\"https://s.example\"}"'
expect "$(secret-tool lookup service dev.morvane.tarselinstaller account session)" '{"v":1,"server":"https://s.example"}'
expect "$("$invoke" secure_clear secure_get)" "$(printf 'ok null\nok null')"
