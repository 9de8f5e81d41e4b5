#!/usr/bin/env bash
# Prints the key script of one whole analysis of samples/NORM75.CAR, chosen
# in a directory that holds only it: the patient form as stored, the four
# intervals, the five waves, the results screen and its report (Enter), back
# to the main menu and out. With "snaps" it also takes a snapshot of each
# screen.
set -euo pipefail
spaces() { local s=""; for ((i = 0; i < $1; i++)); do s+="{Space}"; done; printf '%s' "$s"; }
snap() { [ "${1:-}" = snaps ] && printf '{snap %s}' "$2" || true; }
keys="$(snap "${1:-}" main){Down}{Enter}$(snap "${1:-}" chooser){Right}{Enter}$(snap "${1:-}" form)"
keys+="{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}$(snap "${1:-}" confirm){Enter}"
# The same marks as the README's walkthrough: the cursor's first Space stands
# on sample 5; P starts at sample 11, the QRS at 37 and ends at 54, T ends at
# 99, R peaks at 44 and 182.
keys+="$(spaces 7)N$(spaces 26)K"     # P-Q
keys+="$(spaces 33)N$(spaces 17)K"    # QRS
keys+="$(spaces 33)N$(spaces 62)K"    # Q-T
keys+="$(spaces 40)N$(spaces 138)K"   # R-R
keys+="$(snap "${1:-}" intervals){Space}"
# The isoline on sample 5, then each wave's extreme: P at 16, Q at 38, R at
# 44, S at 50, T at 83.
for wave in 11 33 39 45 78; do keys+="{Space}N$(spaces "$wave")K"; done
keys+="$(snap "${1:-}" amplitudes){Space}$(snap "${1:-}" results){Enter}{Esc}{Esc}"
printf '%s\n' "$keys"
