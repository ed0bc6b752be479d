#!/usr/bin/python3
"""The bitmap converter beside Pillow, on the same pictures in one run.

    /usr/bin/python3 bench/bmp_convert/bmp_convert_pillow.py build/bench/bmp_convert_bench [rounds]

Run by hand, with the Python that has Pillow (Debian's python3-pil); where
Pillow is missing it says so and does nothing. bmp_convert_bench writes the
pictures and the palette into a temporary folder; then each round times, in
turn, the product's whole command (one fresh process per run; the time is
the one the process measures around its run) and Pillow's
open + quantize(palette=..., dither=0) + save of every file of the case,
each into an empty folder. The table gives the medians over the rounds and
the median of each round's own ratio. It also counts the pixels whose colour
Pillow did not match to its nearest palette entry, against the product's
output of the same picture.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    from PIL import Image
except ImportError:
    print("skipped: Pillow (python3-pil) is missing for %s" % sys.executable)
    sys.exit(0)

CASES = ["photo", "colours64", "small200"]


def median(values):
    v = sorted(values)
    m = len(v) // 2
    return v[m] if len(v) % 2 else (v[m - 1] + v[m]) / 2


def pillow_run(src, out, palette_image):
    t0 = time.perf_counter()
    for name in sorted(os.listdir(src)):
        if not name.endswith(".bmp"):
            continue
        with Image.open(os.path.join(src, name)) as im:
            q = im.convert("RGB").quantize(palette=palette_image, dither=Image.Dither.NONE)
            q.save(os.path.join(out, name), "BMP")
    return time.perf_counter() - t0


def product_run(bench, root, case, out):
    got = subprocess.run([bench, "run", root, case, out], check=True, capture_output=True, text=True)
    return float(got.stdout.split()[0])


def misses(root, case, pillow_out, product_out, palette):
    """Pixels where Pillow's entry is farther from the source colour than the product's."""
    missed = total = 0
    src = os.path.join(root, case)
    for name in sorted(os.listdir(src)):
        if not name.endswith(".bmp"):
            continue
        colours = Image.open(os.path.join(src, name)).convert("RGB").getdata()
        ours = Image.open(os.path.join(product_out, name)).getdata()
        theirs = Image.open(os.path.join(pillow_out, name)).getdata()
        for c, a, b in zip(colours, ours, theirs):
            total += 1
            if a != b:
                pa, pb = palette[a], palette[b]
                da = sum((x - y) ** 2 for x, y in zip(c, pa))
                db = sum((x - y) ** 2 for x, y in zip(c, pb))
                if db > da:
                    missed += 1
    return missed, total


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    bench = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    root = tempfile.mkdtemp(prefix="bmp_convert_")
    try:
        subprocess.run([bench, "write", root], check=True)
        with open(os.path.join(root, "palette.rgb"), "rb") as f:
            raw = f.read()
        palette = [tuple(raw[i * 3:i * 3 + 3]) for i in range(256)]
        palette_image = Image.new("P", (1, 1))
        palette_image.putpalette(raw)
        print("Whole command onto the built-in palette, %d rounds, product and Pillow in turn.\n" % rounds)
        print("| case | product ms | Pillow ms | Pillow / product, median of rounds (lowest-highest) |"
              " Pillow's pixels off the nearest colour |")
        print("|---|---|---|---|---|")
        for case in CASES:
            ours, theirs, ratio = [], [], []
            for r in range(rounds):
                a = os.path.join(root, "product%d" % r)
                b = os.path.join(root, "pillow%d" % r)
                os.makedirs(a)
                os.makedirs(b)
                if r % 2:
                    t_ours = product_run(bench, root, case, a)
                    t_theirs = pillow_run(os.path.join(root, case), b, palette_image)
                else:
                    t_theirs = pillow_run(os.path.join(root, case), b, palette_image)
                    t_ours = product_run(bench, root, case, a)
                ours.append(t_ours)
                theirs.append(t_theirs)
                ratio.append(t_theirs / t_ours)
                if r == 0:
                    missed, total = misses(root, case, b, a, palette)
                shutil.rmtree(a)
                shutil.rmtree(b)
            print("| %s | %.1f | %.1f | **%.2f** (%.2f-%.2f) | %.1f %% |" % (
                case, median(ours) * 1e3, median(theirs) * 1e3, median(ratio), min(ratio), max(ratio),
                100.0 * missed / total))
            sys.stdout.flush()
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
