// SPDX-License-Identifier: GPL-2.0-or-later
component stepcheck "Counts the thread periods in which a step pin is high: with a step length of one base period, one period high is one step, however close the steps follow each other";
pin in bit in "the step pin";
pin out u32 periods "periods so far in which the step pin was high";
function _ nofp;
license "GPL";
author "rpi5-halconf tests";
;;
FUNCTION(_) {
    if (in)
        periods++;
}
