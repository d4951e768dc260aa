// SPDX-License-Identifier: GPL-2.0-or-later
/* Stand-in for LinuxCNC's gpiod-based hal_gpio driver, for loading and running generated HAL
 * files on a machine without a Raspberry Pi 5.
 *
 * It takes the same `inputs=`, `outputs=`, `invert=` and `reset=` lists and refuses the line
 * lists the way the real driver does, because that refusal is what a bad pin list costs a
 * user: the real driver looks every `inputs=`/`outputs=` item up as a line name of the Pi 5's
 * RP1 chip (GPIO0 to GPIO27) and fails to load on any item it cannot find, the empty item
 * included, and it cannot open one line twice. `invert=` and `reset=` items are only compared
 * with the names of the opened lines, as the real driver does: an item that names no opened
 * line changes nothing.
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

#define MAX_CHAN 64
#define HEADER_LINES 28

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

/* The header line number that `name` names, or -1. Only the exact RP1 names count:
 * "GPIO05", "gpio5" or " GPIO5" name no line. */
static int header_line(const char *name)
{
    char candidate[8];
    int line;
    for (line = 0; line < HEADER_LINES; line++) {
        rtapi_snprintf(candidate, sizeof candidate, "GPIO%d", line);
        if (strcmp(candidate, name) == 0)
            return line;
    }
    return -1;
}

/* Checks one list and marks its lines as taken; returns its length or -1. */
static int claim_lines(char **names, const char *list, int taken[HEADER_LINES])
{
    int n;
    for (n = 0; n < MAX_CHAN && names[n] != NULL; n++) {
        int line = header_line(names[n]);
        if (line < 0) {
            rtapi_print_msg(RTAPI_MSG_ERR, "hal_gpio: The GPIO line %s can not be found\n", names[n]);
            return -1;
        }
        if (taken[line]) {
            rtapi_print_msg(RTAPI_MSG_ERR, "hal_gpio: GPIO line %s (%s) is already in use\n", names[n], list);
            return -1;
        }
        taken[line] = 1;
    }
    return n;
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

int rtapi_app_main(void)
{
    int taken[HEADER_LINES] = {0};
    int reset_active = 0;
    int n;

    input_count = claim_lines(inputs, "inputs", taken);
    if (input_count < 0)
        return -EINVAL;
    output_count = claim_lines(outputs, "outputs", taken);
    if (output_count < 0)
        return -EINVAL;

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
    return -EINVAL;
}

void rtapi_app_exit(void)
{
    hal_exit(comp_id);
}
