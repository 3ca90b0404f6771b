"""Loudspeakers in a small room, for headphones: crossfeed, and reflections that die away over 8192 taps."""

import random
import sys

from module_filters import add_smeared, symmetric_matrix, write

TAPS = 8192


def design(rate):
    same, other = [0.7] + [0.0] * (TAPS - 1), [0.0] * TAPS
    add_smeared(other, round(0.00025 * rate), 0.3, 1200, rate)
    room = random.Random(1)
    for taps in (same, other):
        for _ in range(60):
            position = room.uniform(0.04, 1)
            add_smeared(taps, int(position * TAPS), room.uniform(-0.2, 0.2) * 0.01**position, 4000, rate)
    return same, other


write(f"{sys.argv[1]}/sfx_dsp/Room", symmetric_matrix(design))
