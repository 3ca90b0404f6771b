"""The phone's filters, in a folder for each configuration. A product would derive them from measurements."""

import itertools
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

import module_filters
import spatial_responses
from filter_banks import BASS_PATH_RATES, PROCESSING_RATES, write_complementary_bank
from spatial_responses import add_fir, head_shadow, room_tail, scaled

# What is wrong with each transducer, undone: (frequency in Hz, Q, change of the linear gain there).
SPEAKER_CORRECTION = (
    (900, 1.3, -0.25),  # The bump above the driver's resonance.
    (5200, 2.5, -0.65),  # The cavity in front of the cone.
    (12000, 1.5, 0.25),  # The loss in the mesh.
)
EARPHONE_CORRECTION = (
    (200, 0.7, -0.2),  # The boom of a sealed ear.
    (2900, 1.5, 0.3),  # The resonance of the open ear canal, which the earphone takes away.
    (7500, 3.0, -0.5),  # That of the closed canal, which it adds.
)


def crosstalk_canceller(rate):
    """Each loudspeaker cancels, once, what the other leaks to its ear. More would colour the sound."""
    same, other = [1.0] + [0.0] * 255, [0.0] * 256
    module_filters.add_smeared(other, round(0.00007 * rate), -0.4, 5000, rate)
    return same, other


def earphone_correction():
    root = ET.Element("Zelvo")
    project = ET.SubElement(root, "Quav", ChannelCount="2", ProjectName="Earphones", filterGain="1")
    for number, name in enumerate(("Left", "Right")):
        channel = ET.SubElement(project, "Channel", Name=name, Number=str(number))
        for rate in PROCESSING_RATES:
            taps, _ = module_filters.resonances(EARPHONE_CORRECTION, 1024, rate)
            attributes = {"Topology": "FIR", "Fs": str(rate), "MinPhase": "1", "LatencySamples": "0"}
            add_fir(ET.SubElement(channel, "Coefficients", attributes), taps)
    return root


def listening_room():
    """Each ear also hears the far channel, as it would from loudspeakers, and a trace of a small room."""
    root = ET.Element("Zelvo")
    preset = ET.SubElement(ET.SubElement(root, "SFX", ProjectName="Room"), "Preset", PresetName="Room")
    for rate in PROCESSING_RATES:
        filters = ET.SubElement(preset, "Coefficients", Fs=str(rate), InChannelCount="2", OutChannelCount="2")
        early, late = ET.SubElement(filters, "FIRearly"), ET.SubElement(filters, "FIRlate")
        for source, ear in itertools.product((1, 2), repeat=2):
            taps = [0.75] if source == ear else scaled(head_shadow(rate, corner_hz=700), 0.25)
            add_fir(early, taps, inChannel=str(source), outChannel=str(ear))
        for ear in (1, 2):
            add_fir(late, room_tail(6144, 0.04, seed=ear), outChannel=str(ear))
    return root


speaker, headphones, mono = (Path(sys.argv[1], name) for name in ("speaker", "headphones", "mono"))

module_filters.write(speaker / "Wyndolar2/Wide", module_filters.symmetric_matrix(crosstalk_canceller))
module_filters.write(
    speaker / "sonvale_dsp/Speaker",
    module_filters.correction_set(lambda rate: module_filters.resonances(SPEAKER_CORRECTION, 16, rate)),
)
spatial_responses.write(listening_room(), headphones / "SFX/Room.xml")
spatial_responses.write(earphone_correction(), headphones / "Sonvale/Earphones.xml")
write_complementary_bank(mono / "Brontavox2/FiveBands.xml", [500, 1200, 3000, 7000])
write_complementary_bank(mono / "Brontavox2/BassBands.xml", [100, 200, 350], BASS_PATH_RATES)
