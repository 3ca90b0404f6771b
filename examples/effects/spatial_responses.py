"""Impulse responses for the spatial examples, and their form in a filter file."""

import base64
import math
import random
import struct
import xml.etree.ElementTree as ET

SAMPLE_RATES = (44100, 48000)


def head_shadow(rate, delay_ms=0.25, corner_hz=1200, length=128):
    """What reaches the far ear: the sound a little later, and without its highs."""
    pole = math.exp(-2 * math.pi * corner_hz / rate)
    delay = round(rate * delay_ms / 1000)
    return [0.0] * delay + [(1 - pole) * pole**n for n in range(length - delay)]


def room_tail(length, level, seed):
    """Noise that decays by 60 dB over its length, with `level` as its gain for noise."""
    source = random.Random(seed)
    taps = [(source.random() - 0.5) * 0.001 ** (n / length) for n in range(length)]
    return scaled(taps, level / math.hypot(*taps))


def scaled(taps, gain):
    return [gain * tap for tap in taps]


def add_fir(parent, taps, **attributes):
    fir = ET.SubElement(parent, "FIR", NbrOfTaps=str(len(taps)), isBinaryData="1", **attributes)
    fir.text = base64.b64encode(struct.pack(f"<{len(taps)}f", *taps)).decode()


def write(root, path):
    path.parent.mkdir(parents=True, exist_ok=True)
    ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)
