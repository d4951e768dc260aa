/* Stand-in for LinuxCNC's gpiod-based hal_gpio driver, for loading generated HAL files on a
 * machine without a Raspberry Pi 5.
 *
 * It takes the same `inputs=` and `outputs=` lists and refuses them the way the real driver
 * does, because that refusal is what a bad pin list costs a user: the real driver looks every
 * list item up as a line name of the Pi 5's RP1 chip (GPIO0 to GPIO27) and fails to load on any
 * item it cannot find, the empty item included, and it cannot open one line twice. It then
 * exports the same pins and functions, so that every net line of the file meets what it
 * would meet on the Pi. It touches no hardware: inputs read low, outputs go nowhere.
 */

#include "rtapi.h"
#include "rtapi_app.h"
#include "rtapi_string.h"
#include "hal.h"

MODULE_AUTHOR("rpi5-halconf tests");
MODULE_DESCRIPTION("hal_gpio stand-in: Pi 5 header line names, no hardware");
MODULE_LICENSE("GPL");

#define MAX_CHAN 64
#define HEADER_LINES 28

static char *inputs[MAX_CHAN];
RTAPI_MP_ARRAY_STRING(inputs, MAX_CHAN, "GPIO line names to open as inputs");
static char *outputs[MAX_CHAN];
RTAPI_MP_ARRAY_STRING(outputs, MAX_CHAN, "GPIO line names to open as outputs");

typedef struct {
    hal_bit_t *in;
    hal_bit_t *in_not;
} input_line_t;

typedef struct {
    hal_bit_t *out;
} output_line_t;

static int comp_id;
static input_line_t *input_lines;
static output_line_t *output_lines;
static int input_count;
static int output_count;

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

static void read_lines(void *arg, long period)
{
    int n;
    (void)arg;
    (void)period;
    for (n = 0; n < input_count; n++) {
        *input_lines[n].in = 0;
        *input_lines[n].in_not = 1;
    }
}

static void write_lines(void *arg, long period)
{
    (void)arg;
    (void)period;
}

int rtapi_app_main(void)
{
    int taken[HEADER_LINES] = {0};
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
    if (input_lines == NULL || output_lines == NULL)
        goto fail;

    for (n = 0; n < input_count; n++) {
        if (hal_pin_bit_newf(HAL_OUT, &input_lines[n].in, comp_id, "hal_gpio.%s-in", inputs[n]) < 0)
            goto fail;
        if (hal_pin_bit_newf(HAL_OUT, &input_lines[n].in_not, comp_id, "hal_gpio.%s-in-not", inputs[n]) < 0)
            goto fail;
    }
    for (n = 0; n < output_count; n++) {
        if (hal_pin_bit_newf(HAL_IN, &output_lines[n].out, comp_id, "hal_gpio.%s-out", outputs[n]) < 0)
            goto fail;
    }

    if (hal_export_funct("hal_gpio.read", read_lines, NULL, 0, 0, comp_id) < 0)
        goto fail;
    if (hal_export_funct("hal_gpio.write", write_lines, NULL, 0, 0, comp_id) < 0)
        goto fail;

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
