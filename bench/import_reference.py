#!/usr/bin/env python3
"""The importer's work done the plain way with numpy and scipy, for
import_bench.sh to time beside velmor-import: the first signal of a
two-signal WFDB record in format 212 read whole, resampled to 172.5 per
second with resample_poly, cut into strips of 296 samples around each
strip's median at 60 px/mV (rows 25-240), each written as a cardiogram file
of 1405 bytes: seven header records of 31 bytes, 297 sample records of 4.

    import_reference.py RECORD OUT-DIR    (RECORD without .hea)
"""
import os
import sys

import numpy as np
from scipy.signal import resample_poly


def header(path):
    with open(path + ".hea") as f:
        lines = [l.split() for l in f if l.strip() and not l.lstrip().startswith("#")]
    name, _, rate, frames = lines[0][:4]
    sig = lines[1]
    gain, _, baseline = sig[2].partition("(")
    gain = float(gain.split("/")[0])
    adc_zero = int(sig[4])
    baseline = int(baseline.rstrip(")").split(")")[0]) if baseline else adc_zero
    return name, float(rate), int(frames), gain, baseline


def record_bytes(text, size):
    b = text.encode("ascii")[: size - 1]
    return bytes([len(b)]) + b + b"\0" * (size - 1 - len(b))


def main():
    record, out = sys.argv[1], sys.argv[2]
    name, rate, frames, gain, baseline = header(record)
    raw = np.fromfile(os.path.join(os.path.dirname(record), name + ".dat"), dtype=np.uint8)
    raw = raw[: frames * 3].reshape(-1, 3).astype(np.int32)
    first = raw[:, 0] | ((raw[:, 1] & 0x0F) << 8)
    first = np.where(first >= 2048, first - 4096, first)
    mv = (first - baseline) / gain

    up, down = 345, int(round(2 * rate))
    g = np.gcd(up, down)
    strips = resample_poly(mv, up // g, down // g)
    count = len(strips) // 296
    strips = strips[: count * 296].reshape(count, 296)
    base = np.median(strips, axis=1, keepdims=True)
    rows = np.clip(128 - np.rint((strips - base) * 60), 25, 240).astype(np.int64)

    # Each row's 4-byte sample record, looked up; the scale (60) as sample 297.
    table = np.frombuffer(b"".join(record_bytes(str(v), 4) for v in range(256)), dtype=np.uint8).reshape(256, 4)
    scale = record_bytes("60", 4)
    fixed = b"".join(record_bytes(t, 31) for t in ("", "", "", "", "", name, ""))
    prefix = "".join(c for c in name.upper() if c.isalnum())[:3] or "ECG"
    width = max(3, len(str(count)))
    for k in range(count):
        seconds = int(k * 296 / 172.5)
        time = "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
        head = record_bytes("", 31) + record_bytes(time, 31) + fixed[62:]
        body = table[rows[k]].tobytes() + scale
        with open(os.path.join(out, "%s_%0*d.CAR" % (prefix[: 7 - width], width, k + 1)), "xb") as f:
            f.write(head + body)


if __name__ == "__main__":
    main()
