// SPDX-License-Identifier: GPL-2.0-or-later
// One include, named by the build: whether this room's target may see that header.
#include HALCONF_PROBE_HEADER
