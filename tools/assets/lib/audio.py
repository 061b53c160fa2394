"""Loudness matching and encoding of every recording.

Loudness follows ITU-R BS.1770 (K-weighting, 400 ms blocks with 75 % overlap, absolute gate -70 LUFS,
relative gate -10 LU). A clip shorter than one block is measured as a single block. A gentle peak
limiter keeps the true sample peak under -1 dBFS after the gain."""
import os
import subprocess
import wave

import numpy as np
from scipy.ndimage import minimum_filter1d, uniform_filter1d
from scipy.signal import lfilter

TARGET_LUFS = -16.0
PEAK_LIMIT = 10 ** (-1.0 / 20)
SPEECH_RATE = 22050
MUSIC_RATE = 44100


def _biquads(fs):
    # stage 1: high shelf (+4 dB above about 1.7 kHz); stage 2: high pass at about 38 Hz
    g, q, fc = 3.99984385397, 0.7071752369554193, 1681.9744509555319
    a = 10 ** (g / 40)
    w0 = 2 * np.pi * fc / fs
    alpha = np.sin(w0) / (2 * q)
    cw = np.cos(w0)
    sa = np.sqrt(a)
    b1 = [a * ((a + 1) + (a - 1) * cw + 2 * sa * alpha), -2 * a * ((a - 1) + (a + 1) * cw),
          a * ((a + 1) + (a - 1) * cw - 2 * sa * alpha)]
    a1 = [(a + 1) - (a - 1) * cw + 2 * sa * alpha, 2 * ((a - 1) - (a + 1) * cw),
          (a + 1) - (a - 1) * cw - 2 * sa * alpha]
    q2, fc2 = 0.5003270373253953, 38.13547087613982
    w0 = 2 * np.pi * fc2 / fs
    alpha = np.sin(w0) / (2 * q2)
    cw = np.cos(w0)
    b2 = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
    a2 = [1 + alpha, -2 * cw, 1 - alpha]
    return (b1, a1), (b2, a2)


def loudness(x, fs):
    """Integrated loudness in LUFS of a mono signal (floats, full scale 1.0)."""
    (b1, a1), (b2, a2) = _biquads(fs)
    y = lfilter(b2, a2, lfilter(b1, a1, x))
    block = int(0.4 * fs)
    if len(y) <= block:
        z = np.array([np.mean(y ** 2)])
    else:
        hop = block // 4
        n = 1 + (len(y) - block) // hop
        c = np.concatenate([[0.0], np.cumsum(y ** 2)])
        starts = np.arange(n) * hop
        z = (c[starts + block] - c[starts]) / block
    with np.errstate(divide="ignore"):
        lk = -0.691 + 10 * np.log10(np.maximum(z, 1e-20))
    z = z[lk > -70]
    if len(z) == 0:
        return -70.0
    rel = -0.691 + 10 * np.log10(np.mean(z)) - 10
    lk = -0.691 + 10 * np.log10(z)
    z = z[lk > rel]
    return float(-0.691 + 10 * np.log10(np.mean(z)))


def _limit(x, fs):
    """Smooth gain reduction wherever a sample would pass the peak limit. The gain curve is the
    running minimum of the needed gain over +-4 ms, averaged over 4 ms, so it never exceeds the need."""
    need = np.minimum(1.0, PEAK_LIMIT / np.maximum(np.abs(x), 1e-9))
    if need.min() >= 1.0:
        return x
    r = max(1, int(0.004 * fs))
    g = uniform_filter1d(minimum_filter1d(need, 2 * r + 1, mode="nearest"), r, mode="nearest")
    return x * g


def normalise(x, fs, target=TARGET_LUFS):
    """Gain to the target loudness, with peaks limited; a few rounds because limiting costs a little."""
    x = np.asarray(x, dtype=np.float64)
    for _ in range(4):
        gain_db = target - loudness(x, fs)
        x = _limit(x * 10 ** (gain_db / 20), fs)
        if abs(gain_db) < 0.05:
            break
    return np.clip(x, -PEAK_LIMIT, PEAK_LIMIT)


def read_wav(path):
    with wave.open(path, "rb") as w:
        fs = w.getframerate()
        ch = w.getnchannels()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768
    if ch > 1:
        data = data.reshape(-1, ch).mean(axis=1)
    return data, fs


def write_wav(path, x, fs):
    pcm = np.clip(np.round(np.asarray(x) * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(fs)
        w.writeframes(pcm.tobytes())


def encode_mp3(x, fs, dest, bitrate, tmp_dir):
    """Mono MP3 with lame (constant bit rate, LAME header for gapless decoders, no tags)."""
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    wav = os.path.join(tmp_dir, os.path.basename(dest) + f".{os.getpid()}.wav")
    write_wav(wav, x, fs)
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-q", "2", "-b", str(bitrate),
                    wav, dest], check=True)
    os.remove(wav)


def encode_aac(x, fs, dest, tmp_dir):
    """Mono AAC in an ADTS stream, bit-exact encoder output without metadata."""
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    wav = os.path.join(tmp_dir, os.path.basename(dest) + f".{os.getpid()}.wav")
    write_wav(wav, x, fs)
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, "-map_metadata", "-1",
                    "-fflags", "+bitexact", "-flags:a", "+bitexact", "-ac", "1", "-c:a", "aac",
                    "-b:a", "96k", "-f", "adts", dest], check=True)
    os.remove(wav)


def decode(path):
    """Decodes any recording with ffmpeg to mono floats at its own rate; raises when it does not decode."""
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                            "stream=sample_rate,channels", "-of", "csv=p=0", path],
                           check=True, capture_output=True, text=True).stdout.strip().split(",")
    fs = int(probe[0])
    raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1",
                          "-"], check=True, capture_output=True).stdout
    x = np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32768
    if len(x) == 0:
        raise ValueError(f"{path}: no audio")
    return x, fs, int(probe[1])
