"""Evens out a small loudspeaker with 18 resonances, half an octave apart: 100 taps, then a section each."""

import sys

from module_filters import correction_set, resonances, write

TAPS = 100
Q = 2.0
LOWEST_HZ = 50
GAINS = (0, 0.1, 0.2, 0.3, 0.3, 0.2, 0.1, -0.1, -0.3, -0.2, 0, 0.1, -0.2, -0.3, -0.1, 0.1, 0.2, 0.1)
PEAKS = [(LOWEST_HZ * 2 ** (step / 2), Q, gain) for step, gain in enumerate(GAINS)]

write(f"{sys.argv[1]}/sonvale_dsp/Speaker", correction_set(lambda rate: resonances(PEAKS, TAPS, rate)))
