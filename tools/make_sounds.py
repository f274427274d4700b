#!/usr/bin/env python3
"""Makes every sound clip of the game under assets/audio, and the list of them (assets/audio/clips.json).

Everything is synthesised here except the spoken barker calls and the crowd's voices, which come from
espeak-ng (Debian package espeak-ng) and are then shaped here. Only the standard library is used, and
every random choice is seeded, so a run reproduces the committed files.

    python3 tools/make_sounds.py            # all clips
    python3 tools/make_sounds.py topos/     # only the clips whose file starts with that prefix
"""
import json
import math
import os
import random
import sys

from sound_synth import (SR, OUT, TAU, zeros, secs, midi, mix_into, env_adsr, tone, bell, noise, decay_env,
    mul, biquad, reverb, trim_and_fade, normalise, write_wav, speak, resample, barker, ORGAN, REED, TUBA,
    organ_note, brass_note, kick, snare, cymbal, woodblock)


# ---------------------------------------------------------------- the clips

def clip_click(rng):
    x = woodblock(1900, 1.0, 0.07)
    mix_into(x, woodblock(3100, 1.0, 0.04), 0, 0.3)
    return [x]


def clip_puntos(rng, base=88):
    x = zeros(secs(0.6))
    mix_into(x, bell(midi(base), 0.5, 0.8, 0.6), 0, 0.8)
    mix_into(x, bell(midi(base + 7), 0.5, 0.8, 0.7), secs(0.07), 1.0)
    return [reverb(x, 0.12, 0.6, tail=0.3)]


def clip_wrong(rng):
    x = zeros(secs(0.6))
    sq = ((1, 1.0), (3, 0.33), (5, 0.2), (7, 0.14), (9, 0.1))
    n1 = tone(midi(55), 0.16, sq, env=env_adsr(secs(0.16), 0.005, 0.05, 0.7, 0.03))
    n2 = tone(midi(50), 0.34, sq, env=env_adsr(secs(0.34), 0.005, 0.1, 0.6, 0.12), glide=midi(48.5))
    mix_into(x, n1, 0)
    mix_into(x, n2, secs(0.17))
    return [biquad(x, "lp", 2400)]


def clip_ronda(rng):
    """A short fanfare: a rising arpeggio on brass over a snare roll, landing on a cymbal."""
    x = zeros(secs(1.8))
    notes = [(0.00, 0.11, 67), (0.12, 0.11, 72), (0.24, 0.11, 76), (0.36, 0.7, 79)]
    for t, d, m in notes:
        mix_into(x, brass_note(m, d), secs(t), 0.5)
        mix_into(x, brass_note(m - 12, d), secs(t), 0.25)
    for k in range(9):
        mix_into(x, snare(rng, 0.12 + 0.02 * k, 0.1), secs(0.04 * k), 1)
    mix_into(x, cymbal(rng, 0.35, 1.0), secs(0.36), 1)
    mix_into(x, kick(rng, 0.7), secs(0.36), 1)
    return [reverb(x, 0.18, 0.7, tail=0.6)]


def clip_terminar(rng):
    """Game over, cheerfully: a 'ta-ta-ta-daaa' cadence with drum and cymbal."""
    x = zeros(secs(2.8))
    seq = [(0.00, 0.14, [79, 74, 71]), (0.18, 0.14, [79, 74, 71]), (0.36, 0.14, [81, 77, 72]),
           (0.56, 1.4, [84, 79, 76, 72])]
    for t, d, chord in seq:
        for i, m in enumerate(chord):
            mix_into(x, brass_note(m, d), secs(t), 0.32 if i == 0 else 0.2)
        mix_into(x, organ_note(chord[-1] - 24, d, TUBA), secs(t), 0.4)
        mix_into(x, snare(rng, 0.35), secs(t), 1)
    mix_into(x, kick(rng, 0.9), secs(0.56), 1)
    mix_into(x, cymbal(rng, 0.45, 1.6), secs(0.56), 1)
    for k, m in enumerate([84, 88, 91, 96]):
        mix_into(x, bell(midi(m), 0.9, 0.6), secs(0.6 + 0.06 * k), 0.25)
    return [reverb(x, 0.2, 0.72, tail=0.8)]


def clip_splash(rng):
    """The studio sting: a glockenspiel run up to a bright organ chord."""
    x = zeros(secs(2.4))
    for k, m in enumerate([72, 76, 79, 84, 88]):
        mix_into(x, bell(midi(m), 1.0, 0.8), secs(0.07 * k), 0.5)
    for m in [72, 76, 79, 84]:
        mix_into(x, organ_note(m, 1.2, ORGAN, vib=0.005, att=0.03, rel=0.4), secs(0.35), 0.2)
    mix_into(x, organ_note(48, 1.2, TUBA, rel=0.4), secs(0.35), 0.35)
    mix_into(x, cymbal(rng, 0.25, 1.4), secs(0.35), 1)
    return [reverb(x, 0.25, 0.78, tail=0.9)]


BARKER_LINES = [
    ("Step right up! Step right up!", "en-us+m3", 62, 165),
    ("Roll up, roll up! Three tries and a ticket for the winner!", "en-gb-x-rp+m1", 58, 175),
    ("Come one, come all! Test your skill!", "en-us+m7", 66, 160),
    ("Everybody's a winner! Step right up and try your luck!", "en-029+m2", 60, 172),
]
GREETINGS = [
    ("Welcome to the fair! Come on in!", "en-us+m3", 64, 165),
    ("Hello there, friend! Fancy a game?", "en-gb-x-rp+m1", 60, 168),
    ("Roll up! The fun starts right here!", "en-us+m7", 66, 168),
]


def clip_voice(line):
    text, voice, pitch, speed = line
    return lambda rng: [barker(text, voice, pitch, speed)]


# ----- booths

def clip_explota_globo(rng):
    n = secs(0.3)
    crack = mul(biquad(noise(n, rng), "hp", 900), decay_env(n, 0.09, attack=0.0005))
    thump = tone(110, 0.3, ((1, 1.0),), env=decay_env(n, 0.08), glide=60)
    x = [c * 1.0 + t * 0.6 for c, t in zip(crack, thump)]
    x = biquad(x, "peak", 1800, 0.8, 6)
    return [reverb(x, 0.12, 0.55, tail=0.3)]


def clip_lanzar_dardo(rng):
    """A dart leaving the hand: a short airy swish that rises and falls off."""
    d = 0.32
    n = secs(d)
    hiss = biquad(noise(n, rng), "bp", 2600, 0.9)
    x = [0.0] * n
    for i in range(n):
        t = i / n
        x[i] = hiss[i] * min(1.0, t * 14) * (1 - t) ** 2.2 * 2.0
    x = biquad(x, "hp", 700)
    return [reverb(x, 0.08, 0.4, tail=0.15)]


def clip_clavar_dardo(rng):
    """A dart sticking in the board: a dry knock with the twang of the shaft."""
    x = woodblock(430, 0.9, 0.1)
    mix_into(x, mul(biquad(noise(secs(0.03), rng), "bp", 3200, 1.5), decay_env(secs(0.03), 0.015)), 0, 0.5)
    mix_into(x, tone(190, 0.22, ((1, 1.0), (2, 0.3)), env=decay_env(secs(0.22), 0.12)), secs(0.01), 0.35)
    return [reverb(x, 0.08, 0.45, tail=0.2)]


def clip_lanzar_bola(rng):
    """A ball rolled up the lane: low rumble that rises and fades, with the tick of the seams."""
    d = 0.85
    n = secs(d)
    rumble = biquad(biquad(noise(n, rng), "lp", 500), "lp", 500)
    x = [0.0] * n
    for i in range(n):
        t = i / n
        amp = min(1.0, t * 8) * (1 - t) ** 1.3
        wob = 1 + 0.35 * math.sin(TAU * (14 + 20 * t) * i / SR)
        x[i] = rumble[i] * amp * wob * 3.0
    for k in range(10):
        mix_into(x, woodblock(700 + 30 * k, 0.06, 0.03), secs(0.05 + 0.07 * k))
    return [x]


def clip_impacto_madera(rng):
    x = kick(rng, 0.8, 180, 80, 0.25)
    mix_into(x, woodblock(520, 0.6, 0.12), 0)
    mix_into(x, mul(biquad(noise(secs(0.05), rng), "bp", 2200, 1.2), decay_env(secs(0.05), 0.03)), 0, 0.4)
    return [reverb(x, 0.1, 0.5, tail=0.25)]


def clip_loop_camello(rng):
    """Looping steps of the race's wooden camels: a clip-clop pair twice a second, seamless."""
    L = secs(2.0)
    x = zeros(L)
    for beat in range(4):
        t = beat * 0.5
        for j, (dt, f, g) in enumerate([(0.0, 620, 0.8), (0.16, 480, 0.6)]):
            jitter = rng.uniform(-0.006, 0.006)
            hit = woodblock(f * rng.uniform(0.97, 1.03), g, 0.1)
            mix_into(hit, mul(biquad(noise(secs(0.04), rng), "bp", 1500, 1.0), decay_env(secs(0.04), 0.02)), 0, 0.3)
            mix_into(x, hit, secs(t + dt + jitter), 1, circular=True)
    # The ratchet of the track underneath, faint.
    for k in range(16):
        mix_into(x, woodblock(2400, 0.05, 0.015), secs(k * 0.125 + 0.06), 1, circular=True)
    return [reverb(x, 0.12, 0.5, circular=True)]


def clip_punch(rng):
    x = kick(rng, 1.0, 160, 50, 0.4)
    slap = mul(biquad(noise(secs(0.08), rng), "bp", 1200, 0.8), decay_env(secs(0.08), 0.05, attack=0.0005))
    mix_into(x, slap, 0, 0.9)
    return [reverb(x, 0.1, 0.5, tail=0.3)]


def clip_win(rng):
    """Round passed: two rings of the boxing bell and a quick brass 'hey!'."""
    x = zeros(secs(1.9))
    for t in (0.0, 0.22):
        mix_into(x, bell(midi(81), 1.3, 1.1, 1.2), secs(t), 0.45)
        mix_into(x, bell(midi(81) * 1.5, 1.0, 0.8, 1.0), secs(t), 0.15)
    for t, d, m in [(0.45, 0.1, 72), (0.56, 0.1, 76), (0.67, 0.5, 79)]:
        mix_into(x, brass_note(m, d), secs(t), 0.35)
    return [reverb(x, 0.18, 0.7, tail=0.5)]


def clip_lose(rng):
    """The sad trombone: three falling notes and a long drooping one."""
    x = zeros(secs(2.3))
    seq = [(0.0, 0.3, 58, None), (0.34, 0.3, 57, None), (0.68, 0.3, 56, None), (1.02, 0.9, 55, 53.5)]
    for t, d, m, g in seq:
        n = secs(d + 0.06)
        e = env_adsr(n, 0.04, 0.1, 0.8, 0.06, hold=d)
        note = tone(midi(m), d + 0.06, REED, env=e, vib=(4.5 if g else 0, 0.02 if g else 0),
                    glide=midi(g) if g else None)
        mix_into(x, note, secs(t), 0.5)
    x = biquad(x, "lp", 1800)
    return [reverb(x, 0.15, 0.6, tail=0.4)]


def metal_hit(rng, f, dur, level=1.0):
    n = secs(dur)
    parts = [(1.0, 1.0), (1.47, 0.7), (2.09, 0.5), (2.56, 0.35), (3.24, 0.25), (4.11, 0.15)]
    out = [0.0] * n
    for m, a in parts:
        w = TAU * f * m * rng.uniform(0.99, 1.01) / SR
        k = 6.9 / (dur * SR / (0.6 + m * 0.3))
        ph = rng.uniform(0, TAU)
        for i in range(n):
            out[i] += a * math.sin(w * i + ph) * math.exp(-k * i)
    nz = mul(biquad(noise(secs(0.02), rng), "hp", 3000), decay_env(secs(0.02), 0.01))
    mix_into(out, nz, 0, 0.6)
    return [v * level for v in out]


def clip_derribar_tarro(rng):
    """A tin can knocked down: the hit, then clattering bounces."""
    x = zeros(secs(1.0))
    t = 0.0
    g = 1.0
    for k in range(6):
        mix_into(x, metal_hit(rng, rng.uniform(700, 950), 0.3, g), secs(t))
        t += 0.11 * (0.78 ** k) + rng.uniform(0, 0.02)
        g *= 0.62
    mix_into(x, kick(rng, 0.5, 140, 70, 0.2), 0)
    return [reverb(x, 0.12, 0.55, tail=0.3)]


def clip_gol(rng):
    """Goal: a whistle-free cheer of the crowd and a 'Goal!' shout, with a bright fanfare on top."""
    n = secs(2.6)
    x = zeros(n)
    cheer = biquad(biquad(noise(n, rng), "bp", 1100, 0.5), "lp", 3500)
    for i in range(n):
        t = i / SR
        cheer[i] *= min(1.0, t / 0.15) * math.exp(-max(0.0, t - 0.6) * 1.6) * 0.9
    mix_into(x, cheer, 0)
    for k in range(10):
        v = speak(rng.choice(["yeah!", "hooray!", "whoa!", "yes!", "wow!"]), voice=rng.choice(
            ["en-us+m1", "en-us+m3", "en-us+f2", "en-gb+m4", "en-us+f4", "en-029+m6"]),
            speed=180, pitch=rng.randint(40, 90))
        v = resample(v, SR, rng.uniform(0.95, 1.1))
        mix_into(x, biquad(v, "lp", 3000), secs(rng.uniform(0.02, 0.4)), 0.22)
    shout = barker("Goal!", "en-us+m3", 70, 140, 1.0)
    mix_into(x, shout, secs(0.05), 0.9)
    for t, m in [(0.05, 72), (0.15, 76), (0.25, 79), (0.35, 84)]:
        mix_into(x, brass_note(m, 0.45 if m == 84 else 0.09), secs(t), 0.25)
    return [reverb(x, 0.15, 0.65, tail=0.4)]


def clip_patada(rng):
    x = kick(rng, 1.0, 200, 70, 0.25)
    slap = mul(biquad(noise(secs(0.05), rng), "bp", 1800, 0.9), decay_env(secs(0.05), 0.03, attack=0.0003))
    mix_into(x, slap, 0, 0.8)
    return [x]


def clip_disparo_escopeta(rng):
    """The gallery's air rifle: a sharp crack with a spring 'ptang'."""
    n = secs(0.35)
    crack = mul(biquad(noise(n, rng), "hp", 1500), decay_env(n, 0.05, attack=0.0003))
    body = mul(biquad(noise(n, rng), "bp", 600, 1.0), decay_env(n, 0.1, attack=0.0005))
    x = [c * 0.9 + b * 0.8 for c, b in zip(crack, body)]
    spring = tone(1400, 0.25, ((1, 1.0), (2.3, 0.3)), env=decay_env(secs(0.25), 0.12), glide=1100)
    mix_into(x, spring, secs(0.004), 0.12)
    return [reverb(x, 0.15, 0.6, tail=0.35)]


def clip_impacto_diana(rng):
    """A pellet on a tin target: a ringing 'ping' with a short clank."""
    x = metal_hit(rng, 1250, 0.5, 0.8)
    mix_into(x, bell(midi(90), 0.5, 0.6, 0.6), 0, 0.4)
    return [reverb(x, 0.12, 0.55, tail=0.3)]


def clip_golpe(f, rng_mod):
    def make(rng):
        """A rubber mallet on the mole's head: a soft thump and a springy 'boink'."""
        x = kick(rng, 0.9, 150 * rng_mod, 60 * rng_mod, 0.25)
        boink = tone(f, 0.18, ((1, 1.0), (2, 0.2)), env=decay_env(secs(0.18), 0.1), glide=f * 0.6)
        mix_into(x, boink, 0, 0.5)
        mix_into(x, woodblock(f * 2.1, 0.3, 0.05), 0)
        return [x]
    return make


def squeak(f0, f1, f2, dur, vib=9.0):
    """A cartoon cry: a pitch arc through a squeaky formant."""
    n = secs(dur)
    out = [0.0] * n
    ph = 0.0
    e = env_adsr(n, 0.01, 0.05, 0.85, dur * 0.35)
    for i in range(n):
        t = i / n
        f = f0 + (f1 - f0) * min(1.0, t * 2) if t < 0.5 else f1 + (f2 - f1) * (t - 0.5) * 2
        f *= 1 + 0.03 * math.sin(TAU * vib * i / SR)
        ph += TAU * f / SR
        s = math.sin(ph) + 0.5 * math.sin(2 * ph) + 0.3 * math.sin(3 * ph) + 0.15 * math.sin(4 * ph)
        out[i] = s * e[i]
    return biquad(out, "peak", 2500, 1.2, 6)


def clip_topo(kind):
    def make(rng):
        if kind == 0:
            x = squeak(900, 1500, 1100, 0.28)
        elif kind == 1:
            x = squeak(1300, 1000, 600, 0.36, vib=12)
        else:
            x = zeros(secs(0.45))
            mix_into(x, squeak(1000, 1400, 1300, 0.12), 0)
            mix_into(x, squeak(1100, 1600, 900, 0.22), secs(0.15))
        return [reverb(x, 0.08, 0.5, tail=0.2)]
    return make


def clip_gato(rng):
    """A cat's 'mee-ow': a pitch arc whose vowel opens from 'ee' to 'ah' and closes to 'oo'."""
    d = 0.75
    n = secs(d)
    src = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / n
        f = 520 + 260 * math.sin(math.pi * min(1.0, t * 1.3)) - 120 * t
        f *= 1 + 0.012 * math.sin(TAU * 6 * i / SR)
        ph += f / SR
        frac = ph - math.floor(ph)
        src[i] = 2 * frac - 1  # bright sawtooth source
    out = [0.0] * n
    seg = secs(0.025)
    # Formants move with the vowel: filter in short overlapping blocks.
    formants = lambda t: ((300 + 500 * math.sin(math.pi * min(1, t * 1.5)), 2300 - 1300 * t, 3000))
    for s0 in range(0, n, seg):
        t = s0 / n
        block = src[max(0, s0 - seg):s0 + 2 * seg]
        y = [0.0] * len(block)
        for k, fr in enumerate(formants(t)):
            f = biquad(block, "bp", fr, 6.0)
            g = (1.0, 0.6, 0.25)[k]
            for j in range(len(y)):
                y[j] += f[j] * g
        off = min(seg, s0)
        for j in range(seg):
            if s0 + j < n and off + j < len(y):
                out[s0 + j] = y[off + j]
    e = env_adsr(n, 0.05, 0.1, 0.9, 0.25)
    out = [v * w for v, w in zip(out, e)]
    out = biquad(out, "lp", 5000)
    return [reverb(out, 0.1, 0.5, tail=0.25)]


def clip_error(rng):
    sq = ((1, 1.0), (3, 0.33), (5, 0.2), (7, 0.14))
    x = tone(midi(43), 0.28, sq, env=env_adsr(secs(0.28), 0.004, 0.05, 0.8, 0.06), vib=(28, 0.03))
    return [biquad(x, "lp", 2000)]


# ----- claw machine

def clip_premio(rng):
    """A prize in the chute: a twinkling run and a happy organ chord."""
    x = zeros(secs(2.2))
    for k, m in enumerate([76, 79, 84, 88, 91, 96]):
        mix_into(x, bell(midi(m), 0.8, 0.7), secs(0.06 * k), 0.4)
    for m in [72, 76, 79]:
        mix_into(x, organ_note(m, 0.8, ORGAN, att=0.02, rel=0.35), secs(0.36), 0.25)
    mix_into(x, organ_note(48, 0.8, TUBA, rel=0.35), secs(0.36), 0.4)
    mix_into(x, cymbal(rng, 0.2, 1.0), secs(0.36), 1)
    return [reverb(x, 0.22, 0.75, tail=0.7)]


def clip_no_premio(rng):
    """Nothing won: a soft descending 'aww' on the organ."""
    x = zeros(secs(1.8))
    for t, d, ms in [(0.0, 0.32, [71, 67, 62]), (0.36, 0.9, [70, 65, 61])]:
        for m in ms:
            mix_into(x, organ_note(m, d, ORGAN, vib=0.008 if d > 0.5 else 0.004, rel=0.3), secs(t), 0.25)
    return [biquad(reverb(x, 0.2, 0.7, tail=0.5), "lp", 3500)]


def clip_mover(rng):
    """The carriage motor, looping: a geared hum with a faint whine and brush noise."""
    L = secs(2.0)
    x = zeros(L)
    # Frequencies that fit the loop a whole number of times keep the seam invisible.
    for f, a in [(100, 0.5), (200, 0.35), (300, 0.2), (450, 0.12), (1350, 0.05), (2200, 0.03)]:
        w = TAU * round(f * 2.0) / L
        for i in range(L):
            x[i] += a * math.sin(w * i)
    wob = [1 + 0.15 * math.sin(TAU * 8 * i / L * 1.0) for i in range(L)]  # 4 Hz: 8 cycles in 2 s
    x = [v * g for v, g in zip(x, wob)]
    brush = biquad(biquad(noise(L, rng), "bp", 3000, 0.8, passes=2), "lp", 6000, passes=2)
    x = [v + b * 0.25 for v, b in zip(x, brush)]
    return [biquad(x, "lp", 4000, passes=3)]


def clip_soltar(rng):
    """The claw let go: a latch clunk and the short whine of the winch starting down."""
    x = zeros(secs(0.9))
    mix_into(x, metal_hit(rng, 420, 0.25, 0.6), 0)
    mix_into(x, kick(rng, 0.6, 130, 60, 0.2), 0)
    n = secs(0.7)
    whine = tone(900, 0.7, ((1, 1.0), (2, 0.4), (3, 0.2)), env=env_adsr(n, 0.05, 0.1, 0.6, 0.25), glide=500)
    mix_into(x, whine, secs(0.1), 0.3)
    return [reverb(x, 0.1, 0.5, tail=0.25)]


# ----- the loops of the fair

def clip_ruido_fondo(rng):
    """The fairground around a booth: a crowd murmuring and laughing, a distant bell, seamless."""
    L = secs(12.0)
    left, right = zeros(L), zeros(L)
    phrases = ["over here", "look at that one", "ha ha ha", "come on", "let's try that", "wow", "again, again",
               "I want the big bear", "popcorn", "where is mum", "that was close", "oh no", "nice shot", "yes",
               "hee hee hee", "one more go", "this way", "ha ha", "can we go on the wheel", "amazing"]
    voices = ["en-us+m1", "en-us+m2", "en-us+m4", "en-us+f1", "en-us+f2", "en-us+f3", "en-gb+m3", "en-gb+f4",
              "en-gb-scotland+m5", "en-029+f5", "en-us+m6", "en-gb+m7"]
    cache = []
    for k in range(24):
        v = speak(rng.choice(phrases), voice=rng.choice(voices), speed=rng.randint(150, 200),
                  pitch=rng.randint(30, 95), rise="+0%", rng_range="high")
        cache.append(resample(v, SR, rng.uniform(0.92, 1.12)))
    for k in range(70):
        v = cache[k % len(cache)]
        t = secs(rng.uniform(0, 12.0))
        g = 10 ** (rng.uniform(-26, -14) / 20)
        p = rng.uniform(0.15, 0.85)
        mix_into(left, v, t, g * math.sqrt(1 - p), circular=True)
        mix_into(right, v, t, g * math.sqrt(p), circular=True)
    # Distance: the crowd's voices lose their edges.
    left = biquad(biquad(left, "lp", 2600, passes=2), "hp", 150, passes=2)
    right = biquad(biquad(right, "lp", 2600, passes=2), "hp", 150, passes=2)
    # A low bed of shuffling and far-off rides.
    bed_l = biquad(biquad(noise(L, rng), "lp", 600, passes=2), "lp", 600, passes=2)
    bed_r = biquad(biquad(noise(L, rng), "lp", 600, passes=2), "lp", 600, passes=2)
    for i in range(L):
        s = 1 + 0.25 * math.sin(TAU * 3 * i / L) + 0.15 * math.sin(TAU * 7 * i / L + 1)
        left[i] += bed_l[i] * 0.12 * s
        right[i] += bed_r[i] * 0.12 * s
    for t, m, p in [(2.3, 84, 0.3), (2.6, 88, 0.3), (8.1, 79, 0.75)]:
        b = bell(midi(m), 1.5, 0.6, 1.2)
        mix_into(left, b, secs(t), 0.02 * math.sqrt(1 - p), circular=True)
        mix_into(right, b, secs(t), 0.02 * math.sqrt(p), circular=True)
    left = reverb(left, 0.45, 0.82, 0.4, circular=True)
    right = reverb(right, 0.45, 0.82, 0.4, spread=23, circular=True)
    return [left, right]


# The waltz of the home menu: 16 bars of 3/4 at one bar a second, played by a band organ.
WALTZ_CHORDS = ["C", "C", "G7", "G7", "G7", "G7", "C", "C", "C", "C7", "F", "F", "C", "G7", "C", "G7"]
CHORD_NOTES = {"C": (48, [55, 60, 64]), "G7": (43, [53, 59, 62]), "F": (41, [57, 60, 65]), "C7": (48, [58, 60, 64])}
WALTZ_TUNE = [  # (bar, beat, beats, midi)
    (0, 0, 1, 67), (0, 1, 1, 72), (0, 2, 1, 76),
    (1, 0, 2, 79), (1, 2, 1, 76),
    (2, 0, 1, 77), (2, 1, 1, 76), (2, 2, 1, 74),
    (3, 0, 3, 71),
    (4, 0, 1, 74), (4, 1, 1, 77), (4, 2, 1, 83),
    (5, 0, 2, 81), (5, 2, 1, 79),
    (6, 0, 1, 79), (6, 1, 1, 76), (6, 2, 1, 72),
    (7, 0, 2, 76), (7, 2, 1, 67),
    (8, 0, 1, 67), (8, 1, 1, 72), (8, 2, 1, 76),
    (9, 0, 2, 79), (9, 2, 1, 82),
    (10, 0, 3, 81),
    (11, 0, 1, 84), (11, 1, 1, 81), (11, 2, 1, 77),
    (12, 0, 2, 76), (12, 2, 1, 79),
    (13, 0, 1, 77), (13, 1, 1, 74), (13, 2, 1, 71),
    (14, 0, 3, 72),
    (15, 0, 1, 74), (15, 1, 1, 71), (15, 2, 1, 65),
]


def clip_cancion(rng):
    bar, beat = 1.0, 1.0 / 3
    L = secs(16 * bar)
    left, right = zeros(L), zeros(L)

    def put(sig, t, g, pan):
        mix_into(left, sig, secs(t), g * math.sqrt(1 - pan), circular=True)
        mix_into(right, sig, secs(t), g * math.sqrt(pan), circular=True)

    for b, name in enumerate(WALTZ_CHORDS):
        root, chord = CHORD_NOTES[name]
        bass = root if b % 2 == 0 else root + 7 - (12 if root + 7 > 50 else 0)
        t0 = b * bar
        put(organ_note(bass, beat * 0.9, TUBA, vib=0.0), t0, 0.5, 0.5)
        put(kick(rng, 0.35, 100, 50, 0.3), t0, 1, 0.5)
        for k in (1, 2):
            for m in chord:
                put(organ_note(m, beat * 0.45, ORGAN, vib=0.0, att=0.008, rel=0.04), t0 + k * beat, 0.1, 0.3)
            put(snare(rng, 0.08, 0.1), t0 + k * beat, 1, 0.65)
        if b % 4 == 0:
            put(cymbal(rng, 0.08, 0.8), t0, 1, 0.7)
    for b, bt, n, m in WALTZ_TUNE:
        t = b * bar + bt * beat
        d = n * beat * 0.92
        put(organ_note(m, d, REED, level=1.0, vib=0.006, att=0.015, rel=0.08), t, 0.22, 0.6)
        put(bell(midi(m + 12), min(1.2, d + 0.4), 0.5, 0.8), t, 0.07, 0.45)
    left = reverb(left, 0.2, 0.75, 0.35, circular=True)
    right = reverb(right, 0.2, 0.75, 0.35, spread=23, circular=True)
    return [left, right]


# file (relative to assets/), who names it, field, loop, loudness target (dBFS), maker
CLIPS = [
    ("audio/comun/click.wav", "AudioManager", "audioClick", False, -16, clip_click),
    ("audio/comun/ruido_fondo.wav", "AudioManager", "audioRuidoFondo", True, -22, clip_ruido_fondo),
    ("audio/comun/terminar_juego.wav", "AudioManager", "audioTerminarJuego", False, -17, clip_terminar),
    ("audio/comun/puntos.wav", "AudioManager", "audioPuntos", False, -17, clip_puntos),
    ("audio/comun/wrong.wav", "AudioManager", "audioWrong", False, -17, clip_wrong),
    ("audio/comun/ronda.wav", "AudioManager", "audioRonda", False, -17, clip_ronda),
] + [
    ("audio/comun/barraquero_%d.wav" % (i + 1), "AudioManager", "lAudiosBarraquero[%d]" % i, False, -16,
     clip_voice(line)) for i, line in enumerate(BARKER_LINES)
] + [
    ("audio/splash/sound.wav", "SplashAnimFunctions", "sound", False, -17, clip_splash),
    ("audio/menu/cancion.wav", "Ctrl_Menu", "audio_cancion", True, -19, clip_cancion),
] + [
    ("audio/menu/barraquero_%d.wav" % (i + 1), "Ctrl_Menu", "lAudios_barraquero[%d]" % i, False, -16,
     clip_voice(line)) for i, line in enumerate(GREETINGS)
] + [
    ("audio/dardos/explota_globo.wav", "Ctrl_JuegoDardos", "audio_explotaGlobo", False, -16, clip_explota_globo),
    ("audio/dardos/lanzar_dardo.wav", "Ctrl_JuegoDardos", "throwSound", False, -19, clip_lanzar_dardo),
    ("audio/dardos/clavar_dardo.wav", "Ctrl_Dardo", "stickSound", False, -18, clip_clavar_dardo),
    ("audio/skeeball/lanzar_bola.wav", "Ctrl_JuegoSkeeBall", "audio_lanzarBola", False, -18, clip_lanzar_bola),
    ("audio/skeeball/impacto.wav", "Ctrl_JuegoSkeeBall", "audio_impacto", False, -17, clip_impacto_madera),
    ("audio/camellos/loop_mov_camello.wav", "Ctrl_JuegoCamellos", "audio_loopMovCamello", True, -19, clip_loop_camello),
    ("audio/boxeo/punch.wav", "Ctrl_JuegoBoxeo", "audio_punch", False, -15, clip_punch),
    ("audio/boxeo/win.wav", "Ctrl_JuegoBoxeo", "audio_win", False, -17, clip_win),
    ("audio/boxeo/lose.wav", "Ctrl_JuegoBoxeo", "audio_lose", False, -17, clip_lose),
    ("audio/tarros/derribar_tarro.wav", "Ctrl_JuegoTarros", "audio_derribarTarro", False, -16, clip_derribar_tarro),
    ("audio/portero/gol.wav", "Ctrl_JuegoPortero", "audio_gol", False, -16, clip_gol),
    ("audio/portero/disparo.wav", "Ctrl_JuegoPortero", "audio_disparo", False, -16, clip_patada),
    ("audio/disparos/disparo.wav", "Ctrl_JuegoDisparos", "audio_disparo", False, -16, clip_disparo_escopeta),
    ("audio/disparos/impacto.wav", "Ctrl_JuegoDisparos", "audio_impacto", False, -17, clip_impacto_diana),
] + [
    ("audio/topos/golpe_%d.wav" % (i + 1), "Ctrl_JuegoTopos", "lSonidosGolpe[%d]" % i, False, -16,
     clip_golpe(f, r)) for i, (f, r) in enumerate([(420, 1.0), (360, 0.9), (500, 1.1)])
] + [
    ("audio/topos/topo_%d.wav" % (i + 1), "Ctrl_JuegoTopos", "lSonidosTopo[%d]" % i, False, -17, clip_topo(i))
    for i in range(3)
] + [
    ("audio/topos/gato.wav", "Ctrl_JuegoTopos", "audio_gato", False, -17, clip_gato),
    ("audio/topos/puntos.wav", "Ctrl_JuegoTopos", "audio_puntos", False, -18, lambda rng: clip_puntos(rng, 91)),
    ("audio/topos/error.wav", "Ctrl_JuegoTopos", "audio_error", False, -18, clip_error),
    ("audio/gancho/premio.wav", "Ctrl_JuegoGancho", "audio_premio", False, -17, clip_premio),
    ("audio/gancho/no_premio.wav", "Ctrl_JuegoGancho", "audio_NoPremio", False, -17, clip_no_premio),
    ("audio/gancho/mover.wav", "Ctrl_JuegoGancho", "audio_mover", True, -20, clip_mover),
    ("audio/gancho/soltar.wav", "Ctrl_JuegoGancho", "audio_soltar", False, -17, clip_soltar),
]


def main():
    prefix = sys.argv[1] if len(sys.argv) > 1 else ""
    manifest = []
    for rel, owner, field, loop, target, make in CLIPS:
        manifest.append({"file": rel, "owner": owner, "field": field, "loop": loop})
        if not rel[len("audio/"):].startswith(prefix):
            continue
        rng = random.Random("jollyport:" + rel)
        chans = make(rng)
        if not loop:
            chans = [trim_and_fade(c) for c in chans]
        chans = normalise(chans, target)
        write_wav(rel[len("audio/"):], chans, rng)
        print("%-40s %5.2f s  %s" % (rel, len(chans[0]) / SR, field), flush=True)
    with open(os.path.join(OUT, "clips.json"), "w") as f:
        json.dump({"clips": manifest}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
