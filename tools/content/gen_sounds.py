#!/usr/bin/env python3
"""Generates the game's music (Ogg Vorbis) and sound effects (16-bit mono WAV), all mixed to one
loudness.

Standard library only and deterministic (fixed seeds); it runs ffmpeg (Debian `ffmpeg`) to measure
loudness and oggenc (Debian `vorbis-tools`) to encode the music. Usage:
python3 tools/content/gen_sounds.py [OUT_DIR]   (default: content/sounds)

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
BPM = 75  # 22050 * 60 / 75 = 17640 samples a beat, so every beat starts on a whole sample
BEAT = 60.0 / BPM

# A calm turn round F major with sevenths, twice; the second time ends on C to lead back to F.
CHORDS = [  # (start beat, beats, root midi, chord tones above the root in semitones)
    (0, 4, 53, (0, 4, 7, 11)), (4, 4, 50, (0, 3, 7, 10)), (8, 4, 46, (0, 4, 7, 11)),
    (12, 4, 48, (0, 4, 7, 10)),
    (16, 4, 53, (0, 4, 7, 11)), (20, 4, 45, (0, 3, 7, 10)), (24, 4, 46, (0, 4, 7, 11)),
    (28, 4, 48, (0, 5, 7, 10)),
]
LOOP_BEATS = 32

# A slow melody on F-major pentatonic, with room to breathe: (start beat, beats, midi).
MELODY = [
    (0, 2, 72), (2, 1, 74), (3, 1, 77),
    (4, 3, 76), (7, 1, 74),
    (8, 2, 72), (10, 2, 69),
    (12, 4, 67),
    (16, 2, 69), (18, 1, 72), (19, 1, 74),
    (20, 3, 72), (23, 1, 69),
    (24, 2, 70), (26, 1, 69), (27, 1, 67),
    (28, 4, 65),
]

# A warm, slowly fading pad for the chords (no bright harmonics).
PAD = [(1.0, 1.0, 1.6), (2.0, 0.18, 0.8), (3.0, 0.05, 0.4)]


def make_music():
    rate = MUSIC_RATE
    beat_n = int(round(BEAT * rate))
    buf = [0.0] * (LOOP_BEATS * beat_n)
    at = lambda beat: int(round(beat * beat_n))
    for start, beats, root, tones in CHORDS:
        render_note(buf, rate, at(start), midi_hz(root - 12), 0.5, BASS, beats * BEAT * 0.95,
                    attack_s=0.03, wrap=True, decay_scale=2.0)
        # The chord rolled gently upwards, one tone a quarter of a beat after the other.
        for k, t in enumerate(tones):
            render_note(buf, rate, at(start + 0.25 * k), midi_hz(root + t), 0.13, PAD,
                        beats * BEAT * 0.95, attack_s=0.06, wrap=True)
        # A soft pluck on beats 2 and 4 keeps the time without pushing it.
        for beat in (1, 3):
            note = root + tones[(beat + start) % len(tones)] + 12
            render_note(buf, rate, at(start + beat), midi_hz(note), 0.08, PLUCK, 1.2,
                        attack_s=0.01, wrap=True)
    for start, beats, note in MELODY:
        render_note(buf, rate, at(start), midi_hz(note), 0.36, MARIMBA, max(0.8, beats * BEAT),
                    attack_s=0.006, wrap=True, decay_scale=1.5 + 0.5 * beats)
    # A long soft echo and the room, both circular so the last bar's tail feeds the first.
    echo(buf, rate, [(1.5 * BEAT, 0.2), (3.0 * BEAT, 0.08)] + ROOM, wrap=True)
    normalize(buf, -10.0)
    return buf, rate


# --- effects -------------------------------------------------------------------------------------
FX_RATE = 44100


def make_button():
    """A soft pop: a sine that drops quickly in pitch, like a bubble."""
    rate = FX_RATE
    n = int(0.12 * rate)
    buf = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / rate
        f = 420.0 + 520.0 * math.exp(-t / 0.012)
        phase += TWO_PI * f / rate
        # Long enough a tail to be as loud as the other sounds without peaking above the ceiling.
        env = math.exp(-t / 0.04) * min(1.0, i / (0.0015 * rate))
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


# --- loudness ------------------------------------------------------------------------------------
# Every sound is mixed to one loudness: the music's integrated loudness and each effect's loudest
# 400 ms (its momentary loudness, as it is heard over the music) sit at TARGET_LUFS, measured by
# ffmpeg's EBU R128 meter. No sound may peak above PEAK_CEILING.
TARGET_LUFS = -18.0
PEAK_CEILING = -1.0


def measure(path):
    """(integrated, max momentary) loudness in LUFS from ffmpeg's ebur128 filter."""
    import re
    import subprocess
    run = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-loglevel", "verbose", "-i", path,
                          "-af", "apad=pad_dur=0.5,ebur128", "-f", "null", "-"],
                         capture_output=True, text=True, check=True)
    momentary = [float(m) for m in re.findall(r"M:\s*(-?[\d.]+)", run.stderr)]
    integrated = re.findall(r"I:\s*(-?[\d.]+) LUFS", run.stderr)
    return float(integrated[-1]), max(momentary)


def gain(buf, db_change):
    g = 10.0 ** (db_change / 20.0)
    for i in range(len(buf)):
        buf[i] *= g


def level_to_target(path, buf, rate, loop):
    write_wav(path, buf, rate)
    integrated, momentary = measure(path)
    change = TARGET_LUFS - (integrated if loop else momentary)
    peak = db(max(abs(x) for x in buf))
    if peak + change > PEAK_CEILING:
        print(f"warning: {os.path.basename(path)} would peak at {peak + change:.1f} dBFS; "
              f"held at {PEAK_CEILING} dBFS", file=sys.stderr)
        change = PEAK_CEILING - peak
    gain(buf, change)
    write_wav(path, buf, rate)


def encode_ogg(wav_path, ogg_path):
    import subprocess
    subprocess.run(["oggenc", "--quiet", "-q", "2", "-o", ogg_path, wav_path], check=True)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "sounds")
    os.makedirs(out, exist_ok=True)
    jobs = [("music.wav", make_music, True), ("button.wav", make_button, False),
            ("win.wav", make_win, False), ("achieved.wav", make_achieved, False),
            ("outlevel.wav", make_outlevel, False)]
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        for name, make, loop in jobs:
            buf, rate = make()
            # The music ships as Ogg Vorbis (a tenth of the WAV's size); effects stay WAV.
            path = os.path.join(tmp if loop else out, name)
            level_to_target(path, buf, rate, loop)
            describe(name, buf, rate, loop)
            if loop:
                ogg = os.path.join(out, name[:-4] + ".ogg")
                encode_ogg(path, ogg)
                path = ogg
            integrated, momentary = measure(path)
            print(f"{'':14s} {os.path.basename(path)}: integrated {integrated:.1f} LUFS, "
                  f"loudest 400 ms {momentary:.1f} LUFS, {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
