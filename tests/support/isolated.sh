#!/bin/sh
# Runs one test process in folders of its own: an empty home, configuration,
# state, cache, data, runtime and temporary folder, and KURVO's configuration
# folder, all removed when it ends. Nothing of the person or machine that
# runs the tests reaches the test, and nothing the test writes stays.
set -u
root=$(mktemp -d /tmp/kurvo-test.XXXXXXXX) || exit 1
for folder in home config state cache data runtime tmp kurvo; do mkdir "$root/$folder"; done
# Tests that drop to an unprivileged user still reach their temporary folder.
chmod 755 "$root"
chmod 1777 "$root/tmp"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_STATE_HOME="$root/state" \
       XDG_CACHE_HOME="$root/cache" XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/runtime" \
       TMPDIR="$root/tmp" KURVO_CONFIG_DIR="$root/kurvo"

# A test that CTest stops takes its process with it.
child=
trap '[ -n "$child" ] && kill -TERM "$child" 2>/dev/null' TERM INT HUP
"$@" &
child=$!
status=0
wait "$child" || status=$?
# wait returns early when a signal arrives; the child is then ending.
while kill -0 "$child" 2>/dev/null; do wait "$child" || status=$?; done
# A folder made unwritable by a test is still removed.
chmod -R u+rwx "$root" 2>/dev/null
rm -rf "$root"
exit "$status"
