#!/usr/bin/env python3
"""Writes content/sounds/music.wav: the calm menu tune that loops on the main menu (a
pentatonic melody over a slow bass). Run it again after changing the notes."""
import math
import struct
import wave

RATE = 22050
TUNE = [392.0, 440.0, 523.25, 587.33, 523.25, 440.0, 392.0, 329.63,
        293.66, 329.63, 392.0, 440.0, 392.0, 329.63, 293.66, 261.63]
BASS = [130.81, 110.0, 146.83, 98.0]
NOTE = 0.42


def envelope(t, length, attack, release):
    e = 1.0
    if t < attack:
        e = t / attack
    if t > length - release:
        e = min(e, (length - t) / release)
    return max(0.0, min(1.0, e))


def main():
    length = NOTE * len(TUNE)
    bar = NOTE * 4
    lead = low = 0.0
    frames = bytearray()
    for i in range(int(length * RATE)):
        t = i / RATE
        k = min(len(TUNE) - 1, int(t / NOTE))
        b = min(len(BASS) - 1, int(t / bar))
        lead += TUNE[k] / RATE
        low += BASS[b] / RATE
        tone = math.sin(2 * math.pi * lead) + 0.35 * math.sin(4 * math.pi * lead)
        s = (tone * envelope(t - k * NOTE, NOTE, 0.02, NOTE * 0.5) * 0.22
             + math.sin(2 * math.pi * low) * envelope(t - b * bar, bar, 0.05, 0.3) * 0.2)
        frames += struct.pack('<h', int(max(-1.0, min(1.0, s)) * 32767))
    with wave.open('content/sounds/music.wav', 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


if __name__ == '__main__':
    main()
