/* SPDX-License-Identifier: GPL-2.0-or-later */
/* The names that the Raspberry Pi 5's RP1 GPIO chip gives its 54 lines, in line order
 * (Raspberry Pi's device tree for the Pi 5, bcm2712-rpi-5-b.dts: gpio-line-names of rp1_gpio).
 * hal_gpio opens a line by its name alone, exactly as written, so these are the only names a
 * HAL file can use for the Pi's lines. Lines 0 to 27 are the 40-pin header: lines 0 and 1 are
 * ID_SDA and ID_SCL, the bus of a HAT's ID EEPROM, and there is no line called GPIO0 or GPIO1.
 * "-" is the name of a line that has none.
 *
 * Plain C, so that the tests' stand-in hal_gpio reads the same table as the configurator. */
#ifndef HALCONF_RP1_LINE_NAMES_H
#define HALCONF_RP1_LINE_NAMES_H

#define RP1_LINE_COUNT 54
#define RP1_HEADER_LINE_COUNT 28

#define RP1_LINE_NAMES                                                                               \
    "ID_SDA", "ID_SCL", "GPIO2", "GPIO3", "GPIO4", "GPIO5", "GPIO6", "GPIO7", "GPIO8", "GPIO9",      \
        "GPIO10", "GPIO11", "GPIO12", "GPIO13", "GPIO14", "GPIO15", "GPIO16", "GPIO17", "GPIO18",    \
        "GPIO19", "GPIO20", "GPIO21", "GPIO22", "GPIO23", "GPIO24", "GPIO25", "GPIO26", "GPIO27",    \
        "PCIE_RP1_WAKE", "FAN_TACH", "HOST_SDA", "HOST_SCL", "ETH_RST_N", "-", "CD0_IO0_MICCLK",      \
        "CD0_IO0_MICDAT0", "RP1_PCIE_CLKREQ_N", "-", "CD0_SDA", "CD0_SCL", "CD1_SDA", "CD1_SCL",      \
        "USB_VBUS_EN", "USB_OC_N", "RP1_STAT_LED", "FAN_PWM", "CD1_IO0_MICCLK", "2712_WAKE",          \
        "CD1_IO1_MICDAT1", "EN_MAX_USB_CUR", "-", "-", "-", "-"

#endif
