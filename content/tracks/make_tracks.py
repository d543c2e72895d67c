#!/usr/bin/env python3
"""Makes the race layouts other than kavir: closed loops drawn as polygons with rounded corners,
at 10 m above the ground plane like kavir. Each record gets ten checkpoints, one in the middle of
every tenth of its centre line (the lap counts the tenths in order), ramps and nitro pickups at
set fractions of the lap. Run from this folder; the JSON files it writes are the ones shipped
(kavir's checkpoints are rewritten the same way)."""
import json
import math

Y = 10.0
STRAIGHT_STEP = 20.0
ARC_STEP_DEG = 5.0

# name: (corners in metres, anticlockwise seen from above is not needed: any simple polygon),
#       corner radius, ramps and pickups as fractions of the lap
LAYOUTS = {
    "bandar": ([(0, 0), (0, 700), (260, 700), (260, 0)], 70, [0.3], [0.12, 0.55, 0.8]),
    "jangal": ([(0, 0), (0, 500), (180, 640), (420, 500), (420, 0)], 65, [0.2, 0.7], [0.1, 0.45, 0.9]),
    "kuhestan": ([(0, 0), (0, 420), (220, 420), (220, 220), (460, 220), (460, 0)], 60, [], [0.25, 0.6]),
    "shahr": ([(0, 0), (0, 380), (200, 380), (200, 0)], 60, [0.5], [0.2, 0.7]),
    "sahel": ([(0, 0), (0, 900), (320, 900), (320, 0)], 80, [0.15, 0.6], [0.1, 0.35, 0.65, 0.9]),
    "darya": ([(0, 0), (0, 600), (300, 760), (600, 600), (600, 0), (300, -160)], 80, [0.4], [0.2, 0.5, 0.85]),
    "tappe": ([(0, 0), (0, 300), (160, 300), (160, 0)], 60, [], [0.3, 0.8]),
    "dasht": ([(0, 0), (0, 480), (260, 480), (260, 0)], 70, [0.55], [0.15, 0.5]),
    "bazar": ([(0, 0), (0, 360), (140, 460), (300, 360), (300, 0)], 60, [], [0.25, 0.75]),
    "meydan": ([(0, 0), (0, 320), (240, 320), (240, 0)], 65, [0.45], [0.2, 0.6, 0.9]),
    "borj": ([(0, 0), (0, 1100), (380, 1100), (380, 600), (700, 600), (700, 0)], 85, [0.1, 0.5], [0.2, 0.4, 0.6, 0.8]),
    "kooche": ([(0, 0), (0, 640), (220, 780), (440, 640), (440, 0)], 70, [0.65], [0.3, 0.7]),
    # the drift challenge: bend after bend
    "pich": ([(0, 0), (0, 300), (160, 420), (0, 540), (0, 800), (320, 800), (320, 520), (470, 400), (320, 280),
              (320, 0)], 45, [], [0.3, 0.75]),
    # the speed-camera challenge: two long straights
    "dorbin": ([(0, 0), (0, 1200), (220, 1200), (220, 0)], 75, [], [0.2, 0.7]),
    # the ladder duels
    "nardeban": ([(0, 0), (0, 620), (300, 620), (300, 0)], 80, [0.3], [0.15, 0.6]),
    # the tutorial race: one easy lap
    "tamrin": ([(0, 0), (0, 460), (200, 460), (200, 0)], 60, [], [0.35]),
}


def rounded(corners, radius):
    """The centre line through the polygon with each corner replaced by an arc; starts at the
    first corner's outgoing edge, at the point where the previous corner's arc ends."""
    n = len(corners)
    pieces = []  # per corner: the arc's points from its start to its end
    for i in range(n):
        p0, p1, p2 = corners[i - 1], corners[i], corners[(i + 1) % n]
        a = (p0[0] - p1[0], p0[1] - p1[1])
        b = (p2[0] - p1[0], p2[1] - p1[1])
        la, lb = math.hypot(*a), math.hypot(*b)
        a, b = (a[0] / la, a[1] / la), (b[0] / lb, b[1] / lb)
        angle = math.acos(max(-1.0, min(1.0, a[0] * b[0] + a[1] * b[1])))
        cut = radius / math.tan(angle / 2)
        assert cut < la / 2 and cut < lb / 2, "corner radius too large"
        start = (p1[0] + a[0] * cut, p1[1] + a[1] * cut)
        end = (p1[0] + b[0] * cut, p1[1] + b[1] * cut)
        bis = (a[0] + b[0], a[1] + b[1])
        lbis = math.hypot(*bis)
        centre_dist = radius / math.sin(angle / 2)
        c = (p1[0] + bis[0] / lbis * centre_dist, p1[1] + bis[1] / lbis * centre_dist)
        s_ang = math.atan2(start[1] - c[1], start[0] - c[0])
        e_ang = math.atan2(end[1] - c[1], end[0] - c[0])
        d = e_ang - s_ang
        while d > math.pi:
            d -= 2 * math.pi
        while d < -math.pi:
            d += 2 * math.pi
        steps = max(2, int(math.ceil(abs(math.degrees(d)) / ARC_STEP_DEG)))
        arc = [(c[0] + radius * math.cos(s_ang + d * k / steps), c[1] + radius * math.sin(s_ang + d * k / steps))
               for k in range(steps + 1)]
        pieces.append(arc)
    pts = []
    for i in range(n):
        arc_here, arc_next = pieces[i], pieces[(i + 1) % n]
        a, b = arc_here[-1], arc_next[0]
        length = math.dist(a, b)
        steps = max(1, int(math.ceil(length / STRAIGHT_STEP)))
        straight = [(a[0] + (b[0] - a[0]) * k / steps, a[1] + (b[1] - a[1]) * k / steps) for k in range(steps)]
        pts.append((straight, arc_next))
    line = []
    for straight, arc in pts:
        line.extend(straight)
        line.extend(arc[:-1])
    return line


def length_of(nodes):
    return sum(math.dist(nodes[i], nodes[(i + 1) % len(nodes)]) for i in range(len(nodes)))


def tenths(length):
    return [round(length * (k + 0.5) / 10.0, 2) for k in range(10)]


def record(nodes2d, ramps, pickups):
    nodes = [[round(x, 3), Y, round(z, 3)] for x, z in nodes2d]
    length = length_of([(n[0], n[2]) for n in nodes])
    return {
        "loop": True,
        "roadWidth": 14,
        "groundMargin": 6,
        "ramps": [{"progress": round(f * length, 1), "length": 30, "height": 2.4, "width": 8} for f in ramps],
        "checkpoints": tenths(length),
        "nitroPickups": [{"progress": round(f * length, 1), "side": [-3, 3, 0][i % 3]} for i, f in enumerate(pickups)],
        "start": {"progress": 40, "lanes": [-3, 3], "spacing": 10},
        "nodes": nodes,
    }


def dump(name, rec):
    with open(name + ".json", "w", encoding="utf-8") as f:
        f.write("{\n")
        keys = [k for k in rec if k != "nodes"]
        for k in keys:
            f.write(" " + json.dumps(k) + ": " + json.dumps(rec[k], ensure_ascii=False) + ",\n")
        f.write(' "nodes": [\n')
        f.write(",\n".join("  " + json.dumps(n) for n in rec["nodes"]))
        f.write("\n ]\n}\n")


def main():
    for name, (corners, radius, ramps, pickups) in LAYOUTS.items():
        dump(name, record(rounded(corners, radius), ramps, pickups))
    with open("kavir.json", encoding="utf-8") as f:
        kavir = json.load(f)
    n = kavir["nodes"]
    pts = [(p[0], p[2]) for p in n]
    closed = pts if math.dist(pts[0], pts[-1]) > 0.01 else pts[:-1]
    kavir["checkpoints"] = tenths(length_of(closed))
    dump("kavir", kavir)


if __name__ == "__main__":
    main()
