"""Crosstalk cancellation for two close loudspeakers: each side cancels what the other leaks to its ear."""

import sys

from module_filters import add_smeared, symmetric_matrix, write

TAPS = 2048
LEAK_GAIN = 0.6
LEAK_DELAY_SECONDS = 0.00007


def design(rate):
    same, other = [1.0] + [0.0] * (TAPS - 1), [0.0] * TAPS
    for bounce in range(1, 16):
        start = bounce * round(LEAK_DELAY_SECONDS * rate)
        add_smeared(other if bounce % 2 else same, start, (-LEAK_GAIN) ** bounce, 6000, rate)
    return same, other


write(f"{sys.argv[1]}/Wyndolar2/Wide", symmetric_matrix(design))
