#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The pair Export writes for four forms (three axes in mm with homes; four axes in inch with a
# spindle PWM, all home and a jitter; one switch that is every joint's home and limits; two axes
# without switches), checked by the built program: `rpi5-halconf --check INI HAL` prints nothing
# and exits 0.
# Usage: check_written_pairs.sh FORM-PROGRAM CHECK-PROGRAM
set -eu
form_program=$1
check_program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
steps() { # the step and direction rows of the first $1 axes
    n=0
    for pair in "X 11 GPIO17 12 GPIO18" "Y 13 GPIO27 15 GPIO22" "Z 16 GPIO23 18 GPIO24" "A 22 GPIO25 7 GPIO4"; do
        [ "$n" -lt "$1" ] || break
        set -- "$1" $pair
        printf 'output\t%d\t%s轴脉冲\t%s\t%s\t0\n' $((2 * n + 1)) "$2" "$3" "$4"
        printf 'output\t%d\t%s轴方向\t%s\t%s\t0\n' $((2 * n + 2)) "$2" "$5" "$6"
        n=$((n + 1))
    done
}
{ printf 'name\tmill3\nunit\t毫米\naxes\t3\n'; steps 3
  printf 'input\t1\tX轴原点\t29\tGPIO5\t0\ninput\t2\tY轴原点\t31\tGPIO6\t0\ninput\t3\tZ轴原点\t36\tGPIO16\t0\n'
} > "$work/mill3.form"
{ printf 'name\tinch4\nunit\t英寸\njitter\t8us\naxes\t4\n'; steps 4
  printf 'output\t9\t主轴PWM\t32\tGPIO12\t0\n'
  printf 'input\t1\tX轴原点\t29\tGPIO5\t0\ninput\t2\tY轴原点\t31\tGPIO6\t0\ninput\t3\tZ轴原点\t36\tGPIO16\t0\n'
  printf 'input\t4\tA轴原点\t37\tGPIO26\t0\ninput\t5\t全部回零\t38\tGPIO20\t0\n'
} > "$work/inch4.form"
{ printf 'name\tshared\nunit\t毫米\naxes\t3\n'; steps 3; printf 'input\t1\t全部原点限位\t29\tGPIO5\t0\n'; } > "$work/shared.form"
{ printf 'name\tbare\nunit\t毫米\naxes\t2\n'; steps 2; } > "$work/bare.form"
failed=0
for machine in mill3 inch4 shared bare; do
    "$form_program" "$work/$machine" "$work/$machine.ini" < "$work/$machine.form"
    status=0
    said=$("$check_program" --check "$work/$machine.ini" "$work/$machine" 2>&1) || status=$?
    if [ "$status" -ne 0 ] || [ -n "$said" ]; then
        echo "FAIL $machine: --check exits $status and says:"
        echo "$said"
        failed=1
    else
        echo "ok   $machine: --check says nothing"
    fi
done
exit $failed
