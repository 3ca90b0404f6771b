"""Stereo loudspeakers as heard over headphones: dry, and in two sizes of room."""

import itertools
import pathlib
import sys
import xml.etree.ElementTree as ET

from spatial_responses import SAMPLE_RATES, add_fir, head_shadow, room_tail, scaled, write

SIDES = (1, 2)
TAIL_LENGTHS = {"Dry": 0, "Studio": 6144, "Hall": 12288}

root = ET.Element("Zelvo")
project = ET.SubElement(root, "SFX", ProjectName="Rooms")
for name, tail_length in TAIL_LENGTHS.items():
    preset = ET.SubElement(project, "Preset", PresetName=name)
    for rate in SAMPLE_RATES:
        filters = ET.SubElement(preset, "Coefficients", Fs=str(rate), InChannelCount="2", OutChannelCount="2")
        early = ET.SubElement(filters, "FIRearly")
        for source, ear in itertools.product(SIDES, SIDES):
            taps = [0.65] if source == ear else scaled(head_shadow(rate), 0.3)
            add_fir(early, taps, inChannel=str(source), outChannel=str(ear))
        if tail_length:
            late = ET.SubElement(filters, "FIRlate")
            for ear in SIDES:
                add_fir(late, room_tail(tail_length, 0.08, seed=ear), outChannel=str(ear))

write(root, pathlib.Path(sys.argv[1], "SFX", "Rooms.xml"))
