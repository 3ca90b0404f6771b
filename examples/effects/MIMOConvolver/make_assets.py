"""Two 2 x 2 matrices of 4096 taps with a trace of room: one cancels crosstalk, the other adds it."""

import itertools
import pathlib
import sys
import xml.etree.ElementTree as ET

from spatial_responses import SAMPLE_RATES, add_fir, head_shadow, room_tail, scaled, write

SIDES = {1: "Left", 2: "Right"}


def response(rate, source, target, crosstalk):
    onset = [0.7] if source == target else scaled(head_shadow(rate), crosstalk)
    room = room_tail(4096, 0.05, seed=2 * source + target)
    return [sum(pair) for pair in itertools.zip_longest(onset, room, fillvalue=0.0)]


def filter_file(name, crosstalk):
    root = ET.Element("Zelvo")
    ET.SubElement(ET.SubElement(root, "MetaData"), "PresetName").text = name
    mimo = ET.SubElement(root, "MIMO", Compound="1", InChannelCount="2", OutChannelCount="2", SmoothLag_ms="0")
    for target, target_name in SIDES.items():
        output = ET.SubElement(mimo, "OutChannel", Number=str(target), Name=target_name)
        for source, source_name in SIDES.items():
            path = ET.SubElement(output, "InChannel", Number=str(source), Name=source_name)
            for rate in SAMPLE_RATES:
                coefficients = ET.SubElement(path, "Coefficients", Fs=str(rate), Topology="FIR")
                add_fir(coefficients, response(rate, source, target, crosstalk))
    return root


folder = pathlib.Path(sys.argv[1], "MIMO")
write(filter_file("Wide", -0.4), folder / "Wide.xml")
write(filter_file("Crossfeed", 0.3), folder / "Crossfeed.xml")
