"""A correction filter of 4096 taps that damps one resonance of each loudspeaker."""

import base64
import math
import pathlib
import struct
import sys

NUM_TAPS = 4096
RESONANCES_HZ = {"Left": 900, "Right": 950}
BANDWIDTH_HZ = 200
DEPTH = 0.6


def dip(centre_hz, rate):
    """An impulse less a decaying cosine, which is a band-pass with a peak of DEPTH."""
    radius = math.exp(-math.pi * BANDWIDTH_HZ / rate)
    angle = 2 * math.pi * centre_hz / rate
    taps = [-2 * DEPTH * (1 - radius) * radius**n * math.cos(angle * n) for n in range(NUM_TAPS)]
    taps[0] += 1
    return taps


def block(centre_hz, rate):
    data = base64.b64encode(struct.pack(f"<{NUM_TAPS}f", *dip(centre_hz, rate))).decode()
    return (
        f'<Coefficients Topology="FIR" Fs="{rate}" MinPhase="1" LatencySamples="0">'
        f'<FIR NbrOfTaps="{NUM_TAPS}" isBinaryData="1">{data}</FIR></Coefficients>\n'
    )


channels = "".join(
    f'<Channel Name="{name}" Number="{number}">\n{block(hz, 44100)}{block(hz, 48000)}</Channel>\n'
    for number, (name, hz) in enumerate(RESONANCES_HZ.items())
)
path = pathlib.Path(sys.argv[1], "Sonvale", "Speaker.xml")
path.parent.mkdir(parents=True, exist_ok=True)
path.write_text(
    f'<Zelvo><Quav ChannelCount="2" ProjectName="Speaker" filterGain="0.9">\n{channels}</Quav></Zelvo>\n'
)
