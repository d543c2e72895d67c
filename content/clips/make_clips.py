#!/usr/bin/env python3
"""Makes the car clips: plain generated tones (sweeps, sums of harmonics, beats), 8 kHz mono
16-bit PCM. Run from this folder; the WAV files it writes are the ones shipped."""
import math
import struct
import wave

RATE = 8000


def write(name, samples):
    with wave.open(name + ".wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def sweep(seconds, f0, f1, harmonics=(1.0,), amp=0.6, fade=0.0):
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        x = i / n
        f = f0 + (f1 - f0) * x
        phase += 2 * math.pi * f / RATE
        v = sum(a * math.sin((k + 1) * phase) for k, a in enumerate(harmonics))
        env = 1.0 if fade == 0 else max(0.0, 1.0 - x) ** fade
        out.append(amp * env * v / sum(harmonics))
    return out


def beat(seconds, f0, f1, amp):
    n = int(seconds * RATE)
    return [amp * 0.5 * (math.sin(2 * math.pi * f0 * i / RATE) + math.sin(2 * math.pi * f1 * i / RATE)) for i in range(n)]


# Engine recordings: the play head position stands for the revs, so each sweeps up over the clip.
write("engine_pejvak", sweep(1.5, 55, 190, (1.0, 0.5, 0.3, 0.15)))
write("engine_tondar", sweep(1.5, 65, 220, (1.0, 0.6, 0.25, 0.2)))
write("engine_simorgh", sweep(1.5, 75, 260, (1.0, 0.4, 0.35, 0.25)))
write("gear_up", sweep(0.25, 420, 180, (1.0, 0.3), fade=1.5))
write("gear_down", sweep(0.25, 180, 420, (1.0, 0.3), fade=1.5))
write("crash", sweep(0.4, 110, 60, (1.0, 0.8, 0.6, 0.4), amp=0.8, fade=2.0))
write("nitro", sweep(0.8, 300, 900, (1.0, 0.2), fade=0.5))
write("nitro_end", sweep(0.5, 700, 250, (1.0, 0.2), fade=1.0))
write("add_nitro", sweep(0.15, 660, 660, (1.0,)) + sweep(0.15, 990, 990, (1.0,), fade=1.0))
write("drift", beat(1.0, 1200, 1206, 0.4))
write("wind", beat(1.0, 200, 203, 0.3))
