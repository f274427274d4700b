"""The synthesis kit of tools/make_sounds.py: signals, filters, finishing and writing, espeak-ng voices,
instruments. Every function is deterministic given its seeded random generator."""
import array
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave


SR = 48000
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "assets", "audio")
TAU = 2 * math.pi


# ---------------------------------------------------------------- basic signals

def zeros(n):
    return [0.0] * n


def secs(t):
    return int(round(t * SR))


def midi(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def mix_into(buf, sig, start, gain=1.0, circular=False):
    n = len(buf)
    if circular:
        for i, v in enumerate(sig):
            buf[(start + i) % n] += v * gain
    else:
        end = min(n, start + len(sig))
        for i in range(max(0, start), end):
            buf[i] += sig[i - start] * gain


def env_adsr(n, a, d, s, r, hold=None):
    """Attack, decay, sustain level, release (seconds); the release starts at `hold` seconds (default: so
    that it ends with the note)."""
    A, D, R = max(1, secs(a)), max(1, secs(d)), max(1, secs(r))
    H = secs(hold) if hold is not None else max(A + D, n - R)
    out = [0.0] * n
    for i in range(n):
        if i < A:
            v = i / A
        elif i < A + D:
            v = 1 - (1 - s) * (i - A) / D
        else:
            v = s
        if i >= H:
            v *= max(0.0, 1 - (i - H) / R)
        out[i] = v
    return out


def tone(freq, dur, partials=((1, 1.0),), env=None, vib=(0, 0), glide=None, phase=0.0):
    """Additive tone. partials: (multiple, amplitude); glide: frequency at the end (linear in log)."""
    n = secs(dur)
    out = [0.0] * n
    env = env or env_adsr(n, 0.005, 0.05, 0.8, 0.05)
    vr, vd = vib
    ph = [phase] * len(partials)
    lf = math.log(freq)
    lg = math.log(glide) if glide else lf
    sin = math.sin
    for i in range(n):
        f = math.exp(lf + (lg - lf) * i / n)
        if vd:
            f *= 1 + vd * sin(TAU * vr * i / SR)
        s = 0.0
        for k, (m, a) in enumerate(partials):
            fk = f * m
            if fk < SR * 0.45:
                ph[k] += TAU * fk / SR
                s += a * sin(ph[k])
        out[i] = s * env[i]
    return out


def bell(freq, dur, bright=1.0, decay=1.0):
    """Glockenspiel / bell: inharmonic partials, each decaying at its own rate."""
    n = secs(dur)
    parts = [(1.0, 1.0, 1.0), (2.76, 0.45 * bright, 2.2), (5.40, 0.25 * bright, 3.5), (8.93, 0.12 * bright, 5.0)]
    out = [0.0] * n
    for m, a, k in parts:
        f = freq * m
        if f > SR * 0.45:
            continue
        w = TAU * f / SR
        rate = k * 3.0 / decay / SR
        for i in range(n):
            out[i] += a * math.sin(w * i) * math.exp(-rate * i)
    att = secs(0.002)
    for i in range(min(att, n)):
        out[i] *= i / att
    return out


def noise(n, rng):
    return [rng.uniform(-1, 1) for _ in range(n)]


def decay_env(n, t60, attack=0.001):
    A = max(1, secs(attack))
    k = 6.9 / max(1e-4, t60 * SR)
    return [(i / A if i < A else 1.0) * math.exp(-k * max(0, i - A)) for i in range(n)]


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


# ---------------------------------------------------------------- filters

def biquad(x, kind, f, q=0.707, gain_db=0.0, passes=1):
    """RBJ biquad: 'lp', 'hp', 'bp' (constant peak), 'peak'. passes > 1 runs over the signal repeated
    (circular: for loops, the output is the last pass, in steady state)."""
    w = TAU * min(f, SR * 0.45) / SR
    cw, sw = math.cos(w), math.sin(w)
    al = sw / (2 * q)
    if kind == "lp":
        b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
        a0, a1, a2 = 1 + al, -2 * cw, 1 - al
    elif kind == "hp":
        b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
        a0, a1, a2 = 1 + al, -2 * cw, 1 - al
    elif kind == "bp":
        b0, b1, b2 = al, 0.0, -al
        a0, a1, a2 = 1 + al, -2 * cw, 1 - al
    else:
        A = 10 ** (gain_db / 40)
        b0, b1, b2 = 1 + al * A, -2 * cw, 1 - al * A
        a0, a1, a2 = 1 + al / A, -2 * cw, 1 - al / A
    b0, b1, b2, a1, a2 = b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0
    x1 = x2 = y1 = y2 = 0.0
    n = len(x)
    out = [0.0] * n
    for p in range(passes):
        for i in range(n):
            v = x[i]
            y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, v, y1, y
            out[i] = y
    return out


def reverb(x, wet=0.25, room=0.78, damp=0.35, spread=0, circular=False, tail=1.2):
    """A small Schroeder/Freeverb-style room. Not circular: a tail is appended and the result is longer."""
    combs = [1557, 1617, 1491, 1422, 1277, 1356]
    alls = [556, 441, 341]
    scale = SR / 44100
    combs = [int((c + spread) * scale) for c in combs]
    alls = [int((a + spread) * scale) for a in alls]
    src = list(x) if circular else list(x) + [0.0] * secs(tail)
    n = len(src)
    passes = 3 if circular else 1
    acc = [0.0] * n
    gain = 0.015
    for d in combs:
        buf = [0.0] * d
        idx = 0
        store = 0.0
        for p in range(passes):
            last = p == passes - 1
            for i in range(n):
                y = buf[idx]
                store = y * (1 - damp) + store * damp
                buf[idx] = src[i] * gain + store * room
                idx += 1
                if idx == d:
                    idx = 0
                if last:
                    acc[i] += y
    for d in alls:
        buf = [0.0] * d
        idx = 0
        res = [0.0] * n
        for p in range(passes):
            for i in range(n):
                b = buf[idx]
                v = acc[i]
                res[i] = -v + b
                buf[idx] = v + b * 0.5
                idx += 1
                if idx == d:
                    idx = 0
        acc = res
    return [src[i] * (1 - wet * 0.5) + acc[i] * wet * 3.0 for i in range(n)]


def saturate(x, drive):
    k = math.tanh(drive)
    return [math.tanh(v * drive) / k for v in x]


# ---------------------------------------------------------------- finishing

def trim_and_fade(x, fade_in=0.003, fade_out=0.012, floor_db=-62):
    """Drops silence at both ends and fades the edges so that the clip starts and ends at rest."""
    peak = max((abs(v) for v in x), default=0.0) or 1.0
    thr = peak * 10 ** (floor_db / 20)
    a = 0
    while a < len(x) and abs(x[a]) < thr:
        a += 1
    b = len(x)
    while b > a and abs(x[b - 1]) < thr:
        b -= 1
    x = x[max(0, a - secs(0.001)):min(len(x), b + secs(0.01))]
    n = len(x)
    fi, fo = max(1, secs(fade_in)), max(1, secs(fade_out))
    for i in range(min(fi, n)):
        x[i] *= 0.5 - 0.5 * math.cos(math.pi * i / fi)
    for i in range(min(fo, n)):
        x[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / fo)
    return x


def loudest_rms(chans):
    w = secs(0.05)
    n = len(chans[0])
    best = 0.0
    for i in range(0, max(1, n - w + 1), w // 2):
        e = 0.0
        for c in chans:
            seg = c[i:i + w]
            e += sum(v * v for v in seg) / max(1, len(seg))
        best = max(best, math.sqrt(e / len(chans)))
    return best


def normalise(chans, target_db, ceiling=0.89):
    """Scales to a target loudness (RMS of the loudest 50 ms), then softly limits the peaks."""
    g = 10 ** (target_db / 20) / max(1e-9, loudest_rms(chans))
    out = []
    knee = ceiling * 0.7
    span = ceiling - knee
    for c in chans:
        o = []
        for v in c:
            v *= g
            a = abs(v)
            if a > knee:
                a = knee + span * math.tanh((a - knee) / span)
                v = math.copysign(a, v)
            o.append(v)
        out.append(o)
    return out


def write_wav(rel, chans, rng):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    n = len(chans[0])
    data = array.array("h")
    for i in range(n):
        for c in chans:
            d = (rng.random() - rng.random()) / 32768.0  # TPDF dither, one LSB
            v = max(-1.0, min(1.0, c[i] + d))
            data.append(int(round(v * 32767)))
    if sys.byteorder != "little":
        data.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(len(chans))
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data.tobytes())


# ---------------------------------------------------------------- voices (espeak-ng)

def speak(text, voice="en-us+m3", speed=170, pitch=60, rate="115%", rise="+15%", rng_range="x-high", gap=0):
    exe = shutil.which("espeak-ng")
    if not exe:
        sys.exit("make_sounds: espeak-ng is needed for the voices (apt-get install espeak-ng)")
    ssml = ('<speak><prosody rate="%s" pitch="%s" range="%s">%s</prosody></speak>' % (rate, rise, rng_range, text))
    with tempfile.TemporaryDirectory() as d:
        f = os.path.join(d, "v.wav")
        subprocess.run([exe, "-m", "-z", "-v", voice, "-s", str(speed), "-p", str(pitch), "-g", str(gap),
                        "-a", "90", "-w", f, ssml], check=True, capture_output=True)
        with wave.open(f) as w:
            rate_in = w.getframerate()
            raw = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        raw.byteswap()
    src = [v / 32768.0 for v in raw]
    return resample(src, rate_in, 1.0)


def resample(src, rate_in, speed=1.0):
    """Linear interpolation to SR; speed > 1 plays faster and higher (a varispeed)."""
    step = rate_in / SR * speed
    n = int(len(src) / step)
    out = [0.0] * n
    for i in range(n):
        p = i * step
        k = int(p)
        f = p - k
        a = src[k] if k < len(src) else 0.0
        b = src[k + 1] if k + 1 < len(src) else 0.0
        out[i] = a + (b - a) * f
    return biquad(out, "lp", min(0.45 * rate_in, 10000))


def barker(text, voice, pitch, speed, varispeed=1.04):
    """A fairground caller: bright, a little pushed, doubled, in a small space."""
    v = speak(text, voice=voice, speed=speed, pitch=pitch)
    if varispeed != 1.0:
        v = resample(v, SR, varispeed)
    v = biquad(v, "hp", 170)
    v = biquad(v, "peak", 2800, 1.0, 5.0)
    # Pushed a little, not distorted: gentle compression from a known level.
    peak = max((abs(s) for s in v), default=1.0) or 1.0
    v = saturate([s * 0.6 / peak for s in v], 1.5)
    dbl = resample(v, SR, 1.007)
    out = list(v) + [0.0] * secs(0.03)
    mix_into(out, dbl, secs(0.014), 0.28)
    out = reverb(out, wet=0.16, room=0.6, damp=0.45, tail=0.5)
    return out


# ---------------------------------------------------------------- instruments

ORGAN = ((1, 1.0), (2, 0.55), (3, 0.32), (4, 0.22), (5, 0.1), (6, 0.12), (8, 0.06))
REED = ((1, 1.0), (2, 0.7), (3, 0.5), (4, 0.38), (5, 0.28), (6, 0.2), (7, 0.14), (8, 0.1), (10, 0.05))
TUBA = ((1, 1.0), (2, 0.6), (3, 0.28), (4, 0.12))


def organ_note(m, dur, voicing=ORGAN, level=1.0, vib=0.004, att=0.012, rel=0.06):
    n = secs(dur + rel)
    e = env_adsr(n, att, 0.08, 0.85, rel, hold=dur)
    return [v * level for v in tone(midi(m), dur + rel, voicing, env=e, vib=(5.6, vib))]


def brass_note(m, dur, level=1.0, glide_from=None):
    n = secs(dur + 0.05)
    e = env_adsr(n, 0.025, 0.1, 0.8, 0.05, hold=dur)
    f = midi(m)
    t = tone(f, dur + 0.05, REED, env=e, vib=(5.0, 0.006))
    return [v * level for v in t]


def kick(rng, level=1.0, f0=120, f1=45, dur=0.35):
    n = secs(dur)
    out = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / SR
        f = f1 + (f0 - f1) * math.exp(-t * 28)
        ph += TAU * f / SR
        out[i] = math.sin(ph) * math.exp(-t * 9)
    click = mul(biquad(noise(secs(0.01), rng), "lp", 3000), decay_env(secs(0.01), 0.008))
    mix_into(out, click, 0, 0.3)
    return [v * level for v in out]


def snare(rng, level=1.0, dur=0.18):
    n = secs(dur)
    body = tone(190, dur, ((1, 1.0), (1.6, 0.4)), env=decay_env(n, 0.07))
    nz = mul(biquad(noise(n, rng), "bp", 3500, 0.7), decay_env(n, dur * 0.8))
    return [(b * 0.5 + z * 1.2) * level for b, z in zip(body, nz)]


def cymbal(rng, level=1.0, dur=0.9):
    n = secs(dur)
    nz = biquad(biquad(noise(n, rng), "hp", 6000), "peak", 9000, 1.0, 6.0)
    return [v * level for v in mul(nz, decay_env(n, dur, attack=0.002))]


def woodblock(freq, level=1.0, dur=0.12):
    n = secs(dur)
    return [v * level for v in tone(freq, dur, ((1, 1.0), (2.7, 0.35), (4.1, 0.12)), env=decay_env(n, 0.06))]
