#!/usr/bin/env python3
"""Generates the game's music and sound effects as 16-bit mono WAV files.

Standard library only and deterministic (fixed seeds), so the same script always writes the same
bytes. Usage:  python3 tools/content/gen_sounds.py [OUT_DIR]   (default: content/sounds)

Every voice is additive: a few sine partials, each with its own exponential decay, behind a short
attack ramp so no note starts with a click. The music is rendered into a circular buffer: a note
or echo that runs past the end wraps round to the start, which makes the loop exactly periodic
and the seam inaudible. Effects get a soft echo and a fade to silence at the end. After writing,
the script prints each file's length, peak, RMS and (for the music) the size of the jump at the
loop seam.
"""

import math
import os
import random
import struct
import sys
import wave

TWO_PI = 2.0 * math.pi


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def db(x):
    return 20.0 * math.log10(x) if x > 0 else float("-inf")


# --- voices --------------------------------------------------------------------------------------
# A voice is a list of partials (frequency ratio, amplitude, decay time constant in seconds).
# Marimba: the bar's strong partial near 4x and a faint one near 10x, both dying fast.
MARIMBA = [(1.0, 1.0, 0.45), (3.93, 0.28, 0.07), (9.9, 0.05, 0.02)]
# Soft pluck for chords: a few harmonics that fade quicker the higher they are.
PLUCK = [(1.0, 1.0, 0.55), (2.0, 0.35, 0.25), (3.0, 0.15, 0.12), (4.0, 0.06, 0.07)]
# Deep round bass: fundamental plus a touch of octave.
BASS = [(1.0, 1.0, 0.7), (2.0, 0.22, 0.3)]
# Bell / chime: inharmonic partials give the sparkle.
BELL = [(1.0, 1.0, 0.6), (2.76, 0.45, 0.25), (5.40, 0.22, 0.12), (8.93, 0.10, 0.06)]


def render_note(buf, rate, start, freq, amp, voice, length_s, attack_s=0.004, wrap=False,
                decay_scale=1.0):
    """Adds one note to buf. With wrap, samples past the end continue at the start (loops)."""
    n_total = len(buf)
    n = int(length_s * rate)
    attack = max(1, int(attack_s * rate))
    release = max(1, int(0.03 * rate))  # every note ends at exactly zero, whatever its decay
    for ratio, a, tau in voice:
        f = freq * ratio
        if f >= rate * 0.45:  # never alias: drop partials near Nyquist
            continue
        # Sine by rotation: much faster than calling sin() per sample in pure Python.
        w = TWO_PI * f / rate
        cw, sw = math.cos(w), math.sin(w)
        s, c = 0.0, 1.0
        k = math.exp(-1.0 / (tau * decay_scale * rate))
        env = amp * a
        for i in range(n):
            g = env
            if i < attack:
                g *= i / attack
            elif i > n - release:
                g *= (n - i) / release
            j = start + i
            if j >= n_total:
                if not wrap:
                    break
                j %= n_total
            buf[j] += g * s
            s, c = s * cw + c * sw, c * cw - s * sw
            env *= k
            if env < 1e-5 and i > attack:
                break


def echo(buf, rate, taps, wrap):
    """Adds delayed copies (delay seconds, gain) of the dry signal: a cheap room and a slap-back."""
    dry = list(buf)
    n = len(buf)
    for delay_s, gain in taps:
        d = int(delay_s * rate)
        if wrap:
            for i in range(n):
                buf[i] += gain * dry[(i - d) % n]
        else:
            for i in range(d, n):
                buf[i] += gain * dry[i - d]


ROOM = [(0.023, 0.16), (0.037, 0.12), (0.053, 0.09), (0.079, 0.07), (0.113, 0.05)]


def fade(buf, rate, in_s, out_s):
    a = max(1, int(in_s * rate))
    b = max(1, int(out_s * rate))
    for i in range(min(a, len(buf))):
        buf[i] *= i / a
    for i in range(min(b, len(buf))):
        buf[len(buf) - 1 - i] *= i / b


def normalize(buf, peak_dbfs):
    peak = max(abs(x) for x in buf) or 1.0
    g = 10.0 ** (peak_dbfs / 20.0) / peak
    for i in range(len(buf)):
        buf[i] *= g


def write_wav(path, buf, rate):
    frames = bytearray()
    for x in buf:
        v = int(round(x * 32767.0))
        frames += struct.pack("<h", max(-32767, min(32767, v)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


# --- music ---------------------------------------------------------------------------------------
MUSIC_RATE = 22050
BPM = 126  # 22050 * 60 / 126 = 10500 samples a beat, so every beat starts on a whole sample
BEAT = 60.0 / BPM

# I - V - vi - IV in F major, twice; the last bar turns round through C back to F.
CHORDS = [  # (start beat, beats, root midi, chord tones above the root in semitones)
    (0, 4, 53, (0, 4, 7)), (4, 4, 48, (0, 4, 7)), (8, 4, 50, (0, 3, 7)), (12, 4, 46, (0, 4, 7)),
    (16, 4, 53, (0, 4, 7)), (20, 4, 48, (0, 4, 7)), (24, 4, 50, (0, 3, 7)), (28, 2, 46, (0, 4, 7)),
    (30, 2, 48, (0, 4, 7)),
]
LOOP_BEATS = 32

# Melody on F-major pentatonic plus passing tones: (start beat, beats, midi).
MELODY = [
    (0, 1, 69), (1, 1, 72), (2, 1.5, 77), (3.5, 0.5, 74),
    (4, 1, 76), (5, 1, 74), (6, 2, 72),
    (8, 1, 74), (9, 1, 77), (10, 0.5, 76), (10.5, 0.5, 74), (11, 1, 69),
    (12, 1, 70), (13, 1, 74), (14, 2, 72),
    (16, 0.5, 69), (16.5, 0.5, 72), (17, 1, 77), (18, 1, 79), (19, 1, 77),
    (20, 1.5, 76), (21.5, 0.5, 72), (22, 1, 74), (23, 1, 76),
    (24, 1, 77), (25, 1, 74), (26, 1, 69), (27, 1, 74),
    (28, 1, 74), (29, 1, 72), (30, 2, 67),
]


def make_music():
    rate = MUSIC_RATE
    beat_n = int(round(BEAT * rate))
    buf = [0.0] * (LOOP_BEATS * beat_n)
    at = lambda beat: int(round(beat * beat_n))
    for start, beats, root, tones in CHORDS:
        # Bass: root on the bar's first beat, fifth on its third (when the chord lasts that long).
        render_note(buf, rate, at(start), midi_hz(root - 12), 0.55, BASS, beats * BEAT * 0.9,
                    attack_s=0.008, wrap=True)
        if beats >= 4:
            render_note(buf, rate, at(start + 2), midi_hz(root - 12 + 7), 0.4, BASS, 2 * BEAT * 0.9,
                        attack_s=0.008, wrap=True)
        # Chord: a gentle eighth-note arpeggio up and back, one octave above the bass.
        pattern = [0, 1, 2, 1 + 3, 2, 1, 0 + 3, 1]  # index into tones; +3 means up an octave
        for e in range(int(beats * 2)):
            p = pattern[e % len(pattern)]
            note = root + tones[p % 3] + 12 * (p // 3)
            accent = 1.0 if e % 2 == 0 else 0.75
            render_note(buf, rate, at(start + e * 0.5), midi_hz(note), 0.16 * accent, PLUCK,
                        0.9, attack_s=0.006, wrap=True)
    for start, beats, note in MELODY:
        render_note(buf, rate, at(start), midi_hz(note), 0.42, MARIMBA, max(0.5, beats * BEAT),
                    attack_s=0.003, wrap=True, decay_scale=1.0 + 0.4 * beats)
    # Dotted-eighth echo and a small room, both circular so the tail of the last bar feeds the first.
    echo(buf, rate, [(0.75 * BEAT, 0.22), (1.5 * BEAT, 0.09)] + ROOM, wrap=True)
    normalize(buf, -10.0)
    return buf, rate


# --- effects -------------------------------------------------------------------------------------
FX_RATE = 44100


def make_button():
    """A soft pop: a sine that drops quickly in pitch, like a bubble."""
    rate = FX_RATE
    n = int(0.07 * rate)
    buf = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / rate
        f = 420.0 + 520.0 * math.exp(-t / 0.012)
        phase += TWO_PI * f / rate
        env = math.exp(-t / 0.018) * min(1.0, i / (0.0015 * rate))
        buf[i] = env * (math.sin(phase) + 0.18 * math.sin(2 * phase))
    fade(buf, rate, 0.0015, 0.01)
    normalize(buf, -3.0)
    return buf, rate


def make_win():
    """A cheerful rising arpeggio C-E-G-C-E with a bell on top and a sparkle to finish."""
    rate = FX_RATE
    buf = [0.0] * int(0.8 * rate)
    notes = [72, 76, 79, 84, 88]
    for k, note in enumerate(notes):
        start = int(k * 0.075 * rate)
        last = k == len(notes) - 1
        render_note(buf, rate, start, midi_hz(note), 0.7, MARIMBA, 0.7 if last else 0.35,
                    decay_scale=2.0 if last else 1.0)
        render_note(buf, rate, start, midi_hz(note + 12), 0.16, BELL, 0.5)
    rnd = random.Random(7)
    for _ in range(6):
        start = int(rnd.uniform(0.32, 0.5) * rate)
        render_note(buf, rate, start, midi_hz(rnd.choice([96, 100, 103, 108])), 0.08, BELL, 0.25,
                    attack_s=0.002)
    echo(buf, rate, [(0.11, 0.25), (0.22, 0.1)] + ROOM, wrap=False)
    fade(buf, rate, 0.002, 0.12)
    normalize(buf, -3.0)
    return buf, rate


def make_achieved():
    """A sparkly chime: two bells a fifth apart and a shimmer of tiny high notes."""
    rate = FX_RATE
    buf = [0.0] * int(0.5 * rate)
    render_note(buf, rate, 0, midi_hz(88), 0.6, BELL, 0.5, attack_s=0.002)
    render_note(buf, rate, int(0.06 * rate), midi_hz(95), 0.45, BELL, 0.44, attack_s=0.002)
    rnd = random.Random(11)
    for k in range(9):
        start = int((0.02 + k * 0.03 + rnd.uniform(0, 0.012)) * rate)
        note = rnd.choice([100, 103, 105, 107, 110])
        render_note(buf, rate, start, midi_hz(note), 0.1 * (1.0 - k / 12), BELL, 0.15,
                    attack_s=0.0015)
    echo(buf, rate, [(0.07, 0.2)] + ROOM, wrap=False)
    fade(buf, rate, 0.002, 0.08)
    normalize(buf, -3.0)
    return buf, rate


def glide_tone(buf, rate, start_s, length_s, f_from, f_to, glide_s, decay_s, amp):
    """One soft tone that slides from f_from to f_to, with its own attack and release."""
    start = int(start_s * rate)
    n = min(int(length_s * rate), len(buf) - start)
    attack, release = int(0.004 * rate), int(0.02 * rate)
    phase = 0.0
    for i in range(n):
        t = i / rate
        f = f_to + (f_from - f_to) * math.exp(-t / glide_s)
        phase += TWO_PI * f / rate
        env = amp * math.exp(-t / decay_s) * min(1.0, i / attack, (n - i) / release)
        buf[start + i] += env * (math.sin(phase) + 0.2 * math.sin(3 * phase) +
                                 0.08 * math.sin(2 * phase))


def make_outlevel():
    """A short descending blip: G5, then a tone that glides down to C5."""
    rate = FX_RATE
    buf = [0.0] * int(0.3 * rate)
    glide_tone(buf, rate, 0.0, 0.14, 784.0, 784.0, 1.0, 0.05, 1.0)
    glide_tone(buf, rate, 0.1, 0.2, 784.0, 523.0, 0.012, 0.07, 1.0)
    echo(buf, rate, ROOM, wrap=False)
    fade(buf, rate, 0.002, 0.04)
    normalize(buf, -3.0)
    return buf, rate


def describe(name, buf, rate, loop):
    peak = max(abs(x) for x in buf)
    rms = math.sqrt(sum(x * x for x in buf) / len(buf))
    line = f"{name:14s} {len(buf) / rate:6.3f} s  {rate} Hz  peak {db(peak):6.2f} dBFS  rms {db(rms):6.2f} dBFS"
    if loop:
        # The seam is fine when the jump from the last sample to the first is no bigger than
        # the signal's ordinary sample-to-sample steps.
        seam = abs(buf[0] - buf[-1])
        typical = max(abs(buf[i + 1] - buf[i]) for i in range(len(buf) - 1))
        line += f"  seam jump {seam:.5f} (largest step inside {typical:.5f})"
    else:
        line += f"  first {abs(buf[0]):.5f} last {abs(buf[-1]):.5f}"
    print(line)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "sounds")
    os.makedirs(out, exist_ok=True)
    jobs = [("music.wav", make_music, True), ("button.wav", make_button, False),
            ("win.wav", make_win, False), ("achieved.wav", make_achieved, False),
            ("outlevel.wav", make_outlevel, False)]
    for name, make, loop in jobs:
        buf, rate = make()
        write_wav(os.path.join(out, name), buf, rate)
        describe(name, buf, rate, loop)


if __name__ == "__main__":
    main()
