#!/bin/sh
# The build's layer check, run over small app layers: one that names the
# emulated PC's devices (refused, each use named), one that keeps to the
# services (passed), and one that includes a prefix refused to it although
# allowed (refused).
#   layer_check_test.sh SOURCE_DIR WORK_DIR
src=$1
work=$2
mkdir -p "$work"
check() {
  cmake -DLAYER=app -DALLOWED=platform,shell -DREFUSED="${refused:-}" -DDIR="$src/tests/layers/$1" -DSTAMP="$work/$1.ok" \
        -DDEVICES="$src/src/platform/pc.h" -P "$src/cmake/check_layer.cmake" >"$work/$1.log" 2>&1
}
fail() { echo "FAIL: $*"; cat "$work"/*.log; exit 1; }

check device_use && fail "a layer naming the PC's devices passed"
# CMake wraps its message: read it as one line.
said=$(tr -s ' \n' '  ' <"$work/device_use.log")
case $said in *'writes_attr.cpp: names the PC'"'"'s device field "console"'*) ;; *) fail "console use not named" ;; esac
case $said in *'reads_display.h: names the PC'"'"'s device field "display"'*) ;; *) fail "display use not named" ;; esac
[ ! -e "$work/device_use.ok" ] || fail "a refused layer left its stamp"
check service_use || fail "a layer keeping to the services was refused"
[ -e "$work/service_use.ok" ] || fail "a passed layer left no stamp"
refused=shell check program_use && fail "a layer including a refused prefix passed"
case $(tr -s ' \n' '  ' <"$work/program_use.log") in *'strip_texts.cpp: includes "shell/program_texts.h"'*) ;; *) fail "refused include not named" ;; esac
echo ok
