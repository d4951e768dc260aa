/* SPDX-License-Identifier: GPL-2.0-or-later */
/* The names that the Raspberry Pi 5's GPIO chips give their lines, in line order (Raspberry
 * Pi's device tree for the Pi 5, bcm2712-rpi-5-b.dts: gpio-line-names of rp1_gpio, gio and
 * gio_aon). hal_gpio opens a line by its name alone, exactly as written, looking on every chip,
 * so these are the only names a HAL file can use on a Pi 5.
 *
 * The RP1 chip's lines 0 to 27 are the 40-pin header: lines 0 and 1 are ID_SDA and ID_SCL, the
 * bus of a HAT's ID EEPROM, and there is no line called GPIO0 or GPIO1. Its lines 28 to 53 and
 * the SoC's own chips (gio, gio_aon) are the board's: fan, Ethernet, Wi-Fi and Bluetooth, the
 * power button, the SD card. "-" is the name of a line that has none; the device tree's empty
 * names, which name no line, are left out.
 *
 * Plain C, so that the tests' stand-in hal_gpio reads the same table as the configurator. */
#ifndef HALCONF_PI5_LINE_NAMES_H
#define HALCONF_PI5_LINE_NAMES_H

#define RP1_LINE_COUNT 54
#define RP1_HEADER_LINE_COUNT 28

#define RP1_LINE_NAMES                                                                                       \
    "ID_SDA", "ID_SCL", "GPIO2", "GPIO3", "GPIO4", "GPIO5", "GPIO6", "GPIO7", "GPIO8", "GPIO9", "GPIO10",    \
        "GPIO11", "GPIO12", "GPIO13", "GPIO14", "GPIO15", "GPIO16", "GPIO17", "GPIO18", "GPIO19", "GPIO20",  \
        "GPIO21", "GPIO22", "GPIO23", "GPIO24", "GPIO25", "GPIO26", "GPIO27", "PCIE_RP1_WAKE", "FAN_TACH",   \
        "HOST_SDA", "HOST_SCL", "ETH_RST_N", "-", "CD0_IO0_MICCLK", "CD0_IO0_MICDAT0", "RP1_PCIE_CLKREQ_N",  \
        "-", "CD0_SDA", "CD0_SCL", "CD1_SDA", "CD1_SCL", "USB_VBUS_EN", "USB_OC_N", "RP1_STAT_LED",          \
        "FAN_PWM", "CD1_IO0_MICCLK", "2712_WAKE", "CD1_IO1_MICDAT1", "EN_MAX_USB_CUR", "-", "-", "-", "-"

/* The SoC's GPIO banks (gio: 36 lines; gio_aon: 17 lines and 6 more), for the driver's search
 * across chips. */
#define PI5_SOC_LINE_COUNT 59
#define PI5_SOC_LINE_NAMES                                                                                   \
    "-", "2712_BOOT_CS_N", "2712_BOOT_MISO", "2712_BOOT_MOSI", "2712_BOOT_SCLK", "-", "-", "-", "-", "-",    \
        "-", "-", "-", "-", "PCIE_SDA", "PCIE_SCL", "-", "-", "-", "-", "PWR_GPIO", "2712_G21_FS", "-", "-", \
        "BT_RTS", "BT_CTS", "BT_TXD", "BT_RXD", "WL_ON", "BT_ON", "WIFI_SDIO_CLK", "WIFI_SDIO_CMD",          \
        "WIFI_SDIO_D0", "WIFI_SDIO_D1", "WIFI_SDIO_D2", "WIFI_SDIO_D3", "RP1_SDA", "RP1_SCL", "RP1_RUN",     \
        "SD_IOVDD_SEL", "SD_PWR_ON", "SD_CDET_N", "SD_FLG_N", "-", "2712_WAKE", "2712_STAT_LED", "-", "-",   \
        "PMIC_INT", "UART_TX_FS", "UART_RX_FS", "-", "-", "HDMI0_SCL", "HDMI0_SDA", "HDMI1_SCL",             \
        "HDMI1_SDA", "PMIC_SCL", "PMIC_SDA"

#endif
