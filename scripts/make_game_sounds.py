#!/usr/bin/env python3
"""Writes the game's sounds that have no built-in recipe into content/sounds/: the helicopter's
rotor, the held truck horn and the calls of the elephant, camel and giraffe. Each is 44100 Hz
mono, so the game reads it without resampling; the looping ones (rotor, horn_loop) hold whole
cycles of every partial, so they loop without a click. Run it again after changing a sound."""
import math
import os
import random
import struct
import wave

RATE = 44100
TAU = 2.0 * math.pi
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds")


def envelope(t, length, attack, release):
    e = 1.0
    if attack > 0 and t < attack:
        e = t / attack
    if release > 0 and t > length - release:
        e = min(e, (length - t) / release)
    return max(0.0, min(1.0, e))


def buzz(phase, harmonics, tilt=1.0):
    """A few harmonics of a sine; tilt < 1 keeps the upper ones louder (brassier)."""
    return sum(math.sin(TAU * phase * h) / (h ** tilt) for h in range(1, harmonics + 1)) * 0.6


class LowPass:
    def __init__(self, cutoff):
        self.y = 0.0
        self.set(cutoff)

    def set(self, cutoff):
        self.a = 1.0 - math.exp(-TAU * cutoff / RATE)

    def __call__(self, x):
        self.y += self.a * (x - self.y)
        return self.y


def render(seconds, fn):
    return [fn(i / RATE) for i in range(int(round(seconds * RATE)))]


def rotor():
    """Blade slaps 16 times a second over a low rumble and a faint turbine whine; one second."""
    rng = random.Random(5)
    lp = LowPass(900.0)
    slaps = 16

    def sample(t):
        local = (t * slaps) % 1.0 / slaps
        slap = math.exp(-local / 0.011) * (0.7 * lp(rng.uniform(-1, 1)) * 3.0 + 0.6 * math.sin(TAU * 96.0 * local))
        rumble = 0.12 * math.sin(TAU * 32.0 * t) + 0.08 * math.sin(TAU * 48.0 * t + 1.0)
        whine = 0.035 * math.sin(TAU * 1400.0 * t)
        return slap + rumble + whine

    return render(1.0, sample)


def horn_loop():
    """The truck's two-tone horn as a steady loop, for as long as the button is held."""
    a = b = 0.0

    def sample(t):
        nonlocal a, b
        a = (a + 350.0 / RATE) % 1.0
        b = (b + 440.0 / RATE) % 1.0
        return buzz(a, 7) + buzz(b, 7)

    return render(0.5, sample)


def elephant():
    """A trumpet: a brassy tone sliding up, holding and falling, with a wobble."""
    phase = 0.0
    length = 1.2

    def sample(t):
        nonlocal phase
        rise = min(1.0, t / 0.25)
        fall = max(0.0, (t - 0.7) / 0.5)
        hz = 420.0 + 380.0 * rise - 260.0 * fall + 25.0 * math.sin(TAU * 7.0 * t)
        phase = (phase + hz / RATE) % 1.0
        return buzz(phase, 9, 0.6) * envelope(t, length, 0.05, 0.3)

    return render(length, sample)


def camel():
    """A low grumbling groan, rough with a fast flutter."""
    phase = 0.0
    lp = LowPass(700.0)
    length = 1.0

    def sample(t):
        nonlocal phase
        hz = 150.0 - 40.0 * t
        phase = (phase + hz / RATE) % 1.0
        flutter = 0.6 + 0.4 * math.sin(TAU * 28.0 * t)
        return lp(buzz(phase, 10)) * flutter * envelope(t, length, 0.08, 0.35) * 1.6

    return render(length, sample)


def giraffe():
    """A soft snort: a puff of breathy noise over a low hum."""
    rng = random.Random(9)
    lp = LowPass(1200.0)
    phase = 0.0
    length = 0.7

    def sample(t):
        nonlocal phase
        phase = (phase + 95.0 / RATE) % 1.0
        puff = lp(rng.uniform(-1, 1)) * math.exp(-t / 0.12) * 2.2
        hum = buzz(phase, 4) * 0.5
        return (puff + hum) * envelope(t, length, 0.02, 0.3)

    return render(length, sample)


def write(name, samples, peak=0.85):
    top = max(abs(s) for s in samples) or 1.0
    frames = bytearray()
    for s in samples:
        frames += struct.pack("<h", int(round(s / top * peak * 32767)))
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    print("wrote", os.path.relpath(path))


def main():
    write("rotor", rotor())
    write("horn_loop", horn_loop(), 0.8)
    write("elephant", elephant())
    write("camel", camel())
    write("giraffe", giraffe())


if __name__ == "__main__":
    main()
