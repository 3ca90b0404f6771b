"""What the scripts beside this one share: WAV files, levels, a piece of music, and calling zelvo-render."""

import array
import math
import random
import subprocess
import sys
import wave

RATE = 48000
_TYPE_CODES = {2: "h", 4: "i"}


def write_wav(path, channels, sample_bytes=4):
    full_scale = (1 << 8 * sample_bytes - 1) - 1
    samples = (round(sample * full_scale) for frame in zip(*channels) for sample in frame)
    with wave.open(str(path), "wb") as file:
        file.setparams((len(channels), sample_bytes, RATE, 0, "NONE", ""))
        file.writeframes(array.array(_TYPE_CODES[sample_bytes], samples))


def read_wav(path):
    with wave.open(str(path)) as file:
        count, sample_bytes = file.getnchannels(), file.getsampwidth()
        samples = array.array(_TYPE_CODES[sample_bytes], file.readframes(file.getnframes()))
    full_scale = 1 << 8 * sample_bytes - 1
    return [[sample / full_scale for sample in samples[channel::count]] for channel in range(count)]


def level_db(samples):
    """The mean square in dB; -200 for silence."""
    return 10 * math.log10(sum(sample * sample for sample in samples) / len(samples) + 1e-20)


def render(command, source, result):
    """Plays a file through zelvo-render, given as its words before the files, and returns the channels."""
    if subprocess.run([*command, source, result], stdout=subprocess.DEVNULL, check=False).returncode != 0:
        sys.exit(f"failed: {' '.join(command)}")
    return read_wav(result)


def _pluck(frequency_hz, partials, decay_per_second, seconds):
    return [
        min(1, n / 100)
        * math.exp(-decay_per_second * n / RATE)
        * (1 - (n / (seconds * RATE)) ** 8)
        * sum(gain * math.sin(2 * math.pi * k * frequency_hz * n / RATE) for k, gain in enumerate(partials, 1))
        for n in range(int(seconds * RATE))
    ]


def _kick():
    times = (n / RATE for n in range(RATE // 4))
    return [math.exp(-22 * t) * math.sin(2 * math.pi * (48 * t + 3 * (1 - math.exp(-30 * t)))) for t in times]


def _hi_hat():
    source = random.Random(1)
    noise = [source.random() - 0.5 for _ in range(RATE // 12)]
    return [(late - early) * math.exp(-70 * n / RATE) for n, (early, late) in enumerate(zip(noise, noise[1:]))]


def music(bar_levels_db):
    """Stereo drums, bass and broken chords: a bar of two seconds for each peak level, given in dBFS."""
    eighth = RATE // 4
    kick, hi_hat = _kick(), _hi_hat()
    channels = [[], []]
    for index, peak_db in enumerate(bar_levels_db):
        root_hz, third = ((55.0, 3), (43.65, 4), (65.41, 4), (49.0, 4))[index % 4]
        bass = _pluck(root_hz, (1, 0.25), 2, 0.5)
        chord = [_pluck(8 * root_hz * 2 ** (step / 12), (1, 0.5, 0.3, 0.2), 6, 0.5) for step in (0, third, 7, 12)]

        notes = []  # The eighth it starts on, the sound, its gain on the left and on the right.
        for beat in range(0, 8, 2):
            notes += [(beat, kick, 0.7, 0.7), (beat, bass, 0.5, 0.5), (beat + 1, hi_hat, 0.1, 0.25)]
        for step, note in enumerate((0, 1, 2, 3, 2, 1, 0)):
            notes.append((step, chord[note], 0.26 - 0.06 * note, 0.08 + 0.06 * note))

        bar = [[0.0] * (8 * eighth) for _ in channels]
        for start, sound, *gains in notes:
            for side, gain in zip(bar, gains):
                for position, sample in enumerate(sound, start * eighth):
                    side[position] += gain * sample
        scale = 10 ** (peak_db / 20) / max(max(map(abs, side)) for side in bar)
        for channel, side in zip(channels, bar):
            channel += [scale * sample for sample in side]
    return channels
