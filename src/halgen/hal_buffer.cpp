#include "halgen/hal_buffer.h"
