"""Filter files of the module processors, in protobuf's wire format. proto/ has their schemas."""

import cmath
import math
import struct
from pathlib import Path

PROCESSING_RATES = (44100, 48000)


def _varint(value):
    return bytes([value]) if value < 128 else bytes([value & 127 | 128]) + _varint(value >> 7)


def _integer(field, value):
    return _varint(field << 3) + _varint(value)


def _nested(field, content):
    return _varint(field << 3 | 2) + _varint(len(content)) + content


def _floats(field, values):
    return _nested(field, struct.pack(f"<{len(values)}f", *values))


def symmetric_matrix(design, latency=0):
    """A 2 x 2 preset. `design(rate)` gives the taps to the same side and those to the other one."""
    preset = _integer(2, 2) + _integer(3, 2)
    for rate in PROCESSING_RATES:
        same, other = design(rate)
        filters = b"".join(_nested(3, _floats(1, taps)) for taps in (same, other, other, same))
        preset += _nested(4, _integer(1, rate) + _integer(2, latency) + filters)
    return preset


def correction_set(design):
    """One filter a rate, for every channel. `design(rate)` gives the taps and the (b0, b1, m1, m2) sections."""
    channel = b""
    for rate in PROCESSING_RATES:
        taps, sections = design(rate)
        content = _integer(1, rate) + _floats(5, taps)
        for section in sections:
            content += _nested(6, b"".join(struct.pack("<Bf", k << 3 | 5, v) for k, v in enumerate(section, 1)))
        channel += _nested(5, content)
    return _nested(4, channel)


def resonances(peaks, length, rate):
    """An impulse and, for each (frequency, Q, gain), a resonance that adds that linear gain at its frequency.

    Gives the first `length` taps, and for each resonance a section that continues them.
    """
    taps = [1.0] + [0.0] * (length - 1)
    sections = []
    for frequency_hz, q, gain in peaks:
        pole = cmath.exp(2 * math.pi * frequency_hz / rate * (1j - 0.5 / q))
        response = [2 * gain * (1 - abs(pole)) * (pole**n).real for n in range(length + 2)]
        taps = [tap + value for tap, value in zip(taps, response)]
        m1, m2 = 2 * pole.real, -abs(pole) ** 2
        sections.append((response[length], response[length + 1] - m1 * response[length], m1, m2))
    return taps, sections


def add_smeared(taps, start, gain, corner_hz, rate):
    """Adds an impulse that has passed a first-order low-pass."""
    pole = math.exp(-2 * math.pi * corner_hz / rate)
    for n in range(min(128, len(taps) - start)):
        taps[start + n] += gain * (1 - pole) * pole**n


def write(path, content):
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(content)
