"""Evens out a small loudspeaker with 18 resonances, half an octave apart: 100 taps, then a section each."""

import cmath
import math
import sys

from module_filters import correction_set, write

TAPS = 100
Q = 2.0
LOWEST_HZ = 50
GAINS = (0, 0.1, 0.2, 0.3, 0.3, 0.2, 0.1, -0.1, -0.3, -0.2, 0, 0.1, -0.2, -0.3, -0.1, 0.1, 0.2, 0.1)


def design(rate):
    taps = [1.0] + [0.0] * (TAPS - 1)
    sections = []
    for step, gain in enumerate(GAINS):
        angle = 2 * math.pi * LOWEST_HZ * 2 ** (step / 2) / rate
        pole = cmath.exp(angle * (1j - 0.5 / Q))
        response = [2 * gain * (1 - abs(pole)) * (pole**n).real for n in range(TAPS + 2)]
        taps = [tap + value for tap, value in zip(taps, response)]
        m1, m2 = 2 * pole.real, -abs(pole) ** 2
        sections.append((response[TAPS], response[TAPS + 1] - m1 * response[TAPS], m1, m2))
    return taps, sections


write(f"{sys.argv[1]}/sonvale_dsp/Speaker", correction_set(design))
