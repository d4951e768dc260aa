// SPDX-License-Identifier: GPL-2.0-or-later
/* Stand-in for LinuxCNC's gpiod-based hal_gpio driver (as of its 2.9 branch, built against
 * libgpiod 1.6 as on the Pi 5's Debian 12 images), for loading and running generated HAL files
 * on a machine without a Raspberry Pi 5.
 *
 * It takes the same `inputs=`, `outputs=`, `invert=` and `reset=` lists and treats them the way
 * the real driver does, because what the driver makes of a bad pin list is what it costs a user.
 * The real driver was run over the kernel's gpio-sim with the Pi 5's line names
 * (tests/linuxcnc/real_driver/README.md has the comparison):
 * - Every `inputs=`/`outputs=` item is looked up as a line name, exactly as written (letter case,
 *   blanks, leading zeros), on every chip: here the Pi 5's chips with their names
 *   (pi5_line_names.h), the RP1 (ID_SDA, ID_SCL, GPIO2 .. GPIO27, then the board's own lines)
 *   first, then the SoC's gio and gio_aon. The empty item is no name. A name that several lines
 *   carry ("-") finds the first.
 * - The input lines are looked up and requested first. An input item that names no line stops
 *   the load: "The GPIO line X can not be found", then "hal_gpio: Failed to identify all
 *   specified input pins".
 * - An output item that names no line is reported with the same words, but the 2.9 driver then
 *   tests the input count instead of the output count and loads with no output line at all: the
 *   file fails later, at the first net that names one of its output pins.
 * - A line asked for twice (twice in one list, or in both lists) is refused by the kernel when
 *   the driver requests its list: "hal_gpio: Failed to register input pin collection" or
 *   "Failed to register output pin collection", and the load fails.
 * - `invert=` and `reset=` items are only compared with the names of the opened lines: an item
 *   that names no opened line changes nothing, and `invert=` does nothing to an input.
 *
 * It exports the same pins, functions and parameter as the real driver:
 *   hal_gpio.NAME-in, hal_gpio.NAME-in-not  (OUT) for input lines
 *   hal_gpio.NAME-out                       (IN)  for output lines
 *   hal_gpio.read, hal_gpio.write, and, when an opened line is in `reset=`, hal_gpio.reset
 *   with the parameter hal_gpio.reset_ns (RW u32, clamped to a quarter of the thread period)
 *
 * Instead of hardware, each line has a simulated level that a test can drive or watch:
 *   hal_gpio.NAME-sim-level  (IN bit)  for input lines: the level the line reads
 *   hal_gpio.NAME-sim-level  (OUT bit) for output lines: the level the line carries
 *   hal_gpio.NAME-sim-edges  (OUT u32) for output lines: its rising edges so far
 * An output line carries its pin's value, inverted when the line is in `invert=`. A line in
 * `reset=` is set by hal_gpio.write and brought back to its idle level (low, or high when
 * inverted) by hal_gpio.reset in the same thread period, as the real driver does after
 * reset_ns, so a pulse in every period is a rising edge in every period. Without the reset,
 * a pin that stays true over consecutive periods is one long pulse: one edge.
 */

#include "rtapi.h"
#include "rtapi_app.h"
#include "rtapi_string.h"
#include "hal.h"

MODULE_AUTHOR("rpi5-halconf tests");
MODULE_DESCRIPTION("hal_gpio stand-in: Pi 5 header line names, simulated lines");
MODULE_LICENSE("GPL");

#include "pi5_line_names.h"

#define MAX_CHAN 128

static char *inputs[MAX_CHAN];
RTAPI_MP_ARRAY_STRING(inputs, MAX_CHAN, "GPIO line names to open as inputs");
static char *outputs[MAX_CHAN];
RTAPI_MP_ARRAY_STRING(outputs, MAX_CHAN, "GPIO line names to open as outputs");
static char *invert[MAX_CHAN];
RTAPI_MP_ARRAY_STRING(invert, MAX_CHAN, "output lines that carry the inverse of their pin");
static char *reset[MAX_CHAN];
RTAPI_MP_ARRAY_STRING(reset, MAX_CHAN, "output lines that hal_gpio.reset returns to idle");

typedef struct {
    hal_bit_t *in;
    hal_bit_t *in_not;
    hal_bit_t *sim_level;
} input_line_t;

typedef struct {
    hal_bit_t *out;
    hal_bit_t *sim_level;
    hal_u32_t *sim_edges;
    int inverted;
    int reset;
} output_line_t;

static int comp_id;
static input_line_t *input_lines;
static output_line_t *output_lines;
static int input_count;
static int output_count;
static hal_u32_t *reset_ns;

#define LINE_COUNT (RP1_LINE_COUNT + PI5_SOC_LINE_COUNT)
static const char *const line_names[LINE_COUNT] = {RP1_LINE_NAMES, PI5_SOC_LINE_NAMES};

/* The line that `name` names, or -1: the first line of that exact name, as libgpiod's
 * gpiod_line_find() gives it. */
static int find_line(const char *name)
{
    int line;
    for (line = 0; line < LINE_COUNT; line++)
        if (strcmp(line_names[line], name) == 0)
            return line;
    return -1;
}

/* Looks every item of one list up; returns the list's length, or -1 at the first item that names
 * no line. */
static int find_lines(char **names)
{
    int n;
    for (n = 0; n < MAX_CHAN && names[n] != NULL; n++) {
        if (find_line(names[n]) < 0) {
            rtapi_print_msg(RTAPI_MSG_ERR, "The GPIO line %s can not be found\n", names[n]);
            return -1;
        }
    }
    return n;
}

/* Requests the lines of one list: fails, as the kernel does, when one of them is held already. */
static int request_lines(char **names, int count, int held[LINE_COUNT])
{
    int n;
    for (n = 0; n < count; n++)
        if (held[find_line(names[n])]++)
            return -1;
    return 0;
}

static int listed(char **names, const char *name)
{
    int n;
    for (n = 0; n < MAX_CHAN && names[n] != NULL; n++)
        if (strcmp(names[n], name) == 0)
            return 1;
    return 0;
}

static void drive_line(output_line_t *line, int level)
{
    if (level && !*line->sim_level)
        (*line->sim_edges)++;
    *line->sim_level = level;
}

static void read_lines(void *arg, long period)
{
    int n;
    (void)arg;
    (void)period;
    for (n = 0; n < input_count; n++) {
        int level = *input_lines[n].sim_level ? 1 : 0;
        *input_lines[n].in = level;
        *input_lines[n].in_not = !level;
    }
}

static void write_lines(void *arg, long period)
{
    int n;
    (void)arg;
    (void)period;
    for (n = 0; n < output_count; n++)
        drive_line(&output_lines[n], (*output_lines[n].out ? 1 : 0) ^ output_lines[n].inverted);
}

static void reset_lines(void *arg, long period)
{
    int n;
    (void)arg;
    if (*reset_ns > (hal_u32_t)(period / 4))
        *reset_ns = (hal_u32_t)(period / 4);
    for (n = 0; n < output_count; n++)
        if (output_lines[n].reset)
            drive_line(&output_lines[n], output_lines[n].inverted);
}

/* Every refusal returns -1, as the real driver does: rtapi_app reports it as
 * "hal_gpio: rtapi_app_main: Operation not permitted (-1)". */
int rtapi_app_main(void)
{
    int held[LINE_COUNT] = {0};
    int reset_active = 0;
    int n;

    input_count = find_lines(inputs);
    if (input_count < 0) {
        rtapi_print_msg(RTAPI_MSG_ERR, "hal_gpio: Failed to identify all specified input pins\n");
        return -1;
    }
    if (request_lines(inputs, input_count, held) < 0) {
        rtapi_print_msg(RTAPI_MSG_ERR, "hal_gpio: Failed to register input pin collection\n");
        return -1;
    }
    /* The 2.9 driver's test of the output lookup reads the input count: a name it cannot find
     * leaves the outputs out and the load goes on. */
    output_count = find_lines(outputs);
    if (output_count < 0)
        output_count = 0;
    if (request_lines(outputs, output_count, held) < 0) {
        rtapi_print_msg(RTAPI_MSG_ERR, "Failed to register output pin collection\n");
        return -1;
    }

    comp_id = hal_init("hal_gpio");
    if (comp_id < 0)
        return comp_id;

    input_lines = hal_malloc((input_count + 1) * sizeof *input_lines);
    output_lines = hal_malloc((output_count + 1) * sizeof *output_lines);
    reset_ns = hal_malloc(sizeof *reset_ns);
    if (input_lines == NULL || output_lines == NULL || reset_ns == NULL)
        goto fail;

    for (n = 0; n < input_count; n++) {
        /* The real driver turns its reset function on for any opened line in the list. */
        if (listed(reset, inputs[n]))
            reset_active = 1;
        if (hal_pin_bit_newf(HAL_OUT, &input_lines[n].in, comp_id, "hal_gpio.%s-in", inputs[n]) < 0)
            goto fail;
        if (hal_pin_bit_newf(HAL_OUT, &input_lines[n].in_not, comp_id, "hal_gpio.%s-in-not", inputs[n]) < 0)
            goto fail;
        if (hal_pin_bit_newf(HAL_IN, &input_lines[n].sim_level, comp_id, "hal_gpio.%s-sim-level", inputs[n]) < 0)
            goto fail;
    }
    for (n = 0; n < output_count; n++) {
        output_lines[n].inverted = listed(invert, outputs[n]);
        output_lines[n].reset = listed(reset, outputs[n]);
        if (output_lines[n].reset)
            reset_active = 1;
        if (hal_pin_bit_newf(HAL_IN, &output_lines[n].out, comp_id, "hal_gpio.%s-out", outputs[n]) < 0)
            goto fail;
        if (hal_pin_bit_newf(HAL_OUT, &output_lines[n].sim_level, comp_id, "hal_gpio.%s-sim-level", outputs[n]) < 0)
            goto fail;
        if (hal_pin_u32_newf(HAL_OUT, &output_lines[n].sim_edges, comp_id, "hal_gpio.%s-sim-edges", outputs[n]) < 0)
            goto fail;
    }

    if (hal_export_funct("hal_gpio.read", read_lines, NULL, 0, 0, comp_id) < 0)
        goto fail;
    if (hal_export_funct("hal_gpio.write", write_lines, NULL, 0, 0, comp_id) < 0)
        goto fail;
    if (reset_active) {
        *reset_ns = 0;
        if (hal_param_u32_newf(HAL_RW, reset_ns, comp_id, "hal_gpio.reset_ns") < 0)
            goto fail;
        if (hal_export_funct("hal_gpio.reset", reset_lines, NULL, 0, 0, comp_id) < 0)
            goto fail;
    }

    hal_ready(comp_id);
    return 0;

fail:
    rtapi_print_msg(RTAPI_MSG_ERR, "hal_gpio: could not export its pins and functions\n");
    hal_exit(comp_id);
    return -1;
}

void rtapi_app_exit(void)
{
    hal_exit(comp_id);
}
