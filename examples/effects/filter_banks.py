"""Complementary linear-phase filter banks, as the files that the Brontavox effects read.

Each band is the difference of two windowed-sinc low-passes, so the bands add up to a pure delay.
"""

import base64
import math
import struct
from pathlib import Path

PROCESSING_RATES = (44100, 48000)
BASS_PATH_RATES = tuple(rate // 4 for rate in PROCESSING_RATES)


def low_pass(cutoff_hz, rate, length):
    """A Blackman-windowed sinc of odd length: silence at 0 Hz, a pure delay at half the rate."""
    centre = length // 2
    bandwidth = 2 * cutoff_hz / rate
    taps = []
    for n in range(-centre, centre + 1):
        angle = math.pi * n / (centre + 1)
        window = 0.42 + 0.5 * math.cos(angle) + 0.08 * math.cos(2 * angle)
        taps.append(window * (math.sin(math.pi * bandwidth * n) / (math.pi * n) if n else bandwidth))
    return taps


def _band_xml(low_hz, high_hz, rate, length):
    taps = [high - low for low, high in zip(low_pass(low_hz, rate, length), low_pass(high_hz, rate, length))]
    data = base64.b64encode(struct.pack(f"<{length}f", *taps)).decode()
    return [
        f'      <Coefficients Fs="{rate}" Type="LinearPhase" AvgDelaySmpl="{length // 2}">',
        f'        <FIR NbrOfTaps="{length}" LoCutoff="{int(low_hz)}" HiCutoff="{int(high_hz)}" isBinaryData="1">',
        f"          <taps>{data}</taps>",
        "        </FIR>",
        "      </Coefficients>",
    ]


def complementary_bank(crossovers_hz, rates=PROCESSING_RATES, length=511):
    """The text of a bank with one band more than there are crossovers, the lowest band first."""
    if length % 2 == 0:
        raise ValueError("the bands add up to a whole delay only with an odd length")
    band_count = len(crossovers_hz) + 1
    lines = [
        '<Zelvo xmlns="urn:zelvo:filters">',
        f'  <Filterbank ChannelCount="{band_count}" FilterBankType="ParallelFIR">',
    ]
    for band in range(band_count):
        lines.append(f'    <Channel Number="{band}">')
        for rate in rates:
            edges = [0, *crossovers_hz, rate / 2]
            lines += _band_xml(edges[band], edges[band + 1], rate, length)
        lines.append("    </Channel>")
    return "\n".join(lines + ["  </Filterbank>", "</Zelvo>", ""])


def write_complementary_bank(path, crossovers_hz, rates=PROCESSING_RATES, length=511):
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(complementary_bank(crossovers_hz, rates, length))
