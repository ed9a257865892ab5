"""Drawing kit for the level pictures: the house palette, outline style and the small props
(clouds, sun, sparkles, ground shadows) every scene reuses, written as plain SVG text."""
import math

INK = "#24304A"
CORAL = "#FF6B5A"
TEAL = "#2BB3A6"
SUN = "#FFC83D"
SKY = "#BFE8F5"
SKIN = "#FFD9B0"
MUTED = "#7A8499"
WHITE = "#FFFFFF"
GROUND = "#E8DCC0"
BROWN = "#B46A55"
GREY = "#B4BBCA"
PINK = "#FF9A8C"
ROSE = "#FFB3A8"
DCORAL = "#E0503F"
DTEAL = "#1F8F85"


def f(v):
    r = round(float(v), 1)
    return str(int(r)) if r == int(r) else str(r)


def attrs(fill="none", sw=None, stroke=None, op=None, extra=""):
    a = f' fill="{fill}"'
    if stroke is not None:
        a += f' stroke="{stroke}"'
    if sw is not None:
        a += f' stroke-width="{f(sw)}"'
    if op is not None:
        a += f' opacity="{f(op)}"'
    if extra:
        a += " " + extra
    return a


def document(elements, box=(0, 0, 1000, 1000)):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{f(w)}" height="{f(h)}" '
            f'viewBox="{f(x0)} {f(y0)} {f(w)} {f(h)}">\n'
            f'<g stroke="{INK}" stroke-width="8" stroke-linejoin="round" stroke-linecap="round">\n'
            + "\n".join(elements) + "\n</g>\n</svg>\n")


def path(d, fill="none", sw=None, stroke=None, op=None, extra=""):
    return f'<path d="{d}"{attrs(fill, sw, stroke, op, extra)}/>'


def circle(x, y, r, fill=WHITE, sw=None, stroke=None, op=None):
    return f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(r)}"{attrs(fill, sw, stroke, op)}/>'


def ellipse(x, y, rx, ry, fill=WHITE, sw=None, stroke=None, op=None, rot=None):
    extra = f'transform="rotate({f(rot)} {f(x)} {f(y)})"' if rot else ""
    return (f'<ellipse cx="{f(x)}" cy="{f(y)}" rx="{f(rx)}" ry="{f(ry)}"'
            f'{attrs(fill, sw, stroke, op, extra)}/>')


def rect(x, y, w, h, fill=WHITE, rx=0, sw=None, stroke=None, op=None, rot=None):
    extra = f'transform="rotate({f(rot)} {f(x + w / 2)} {f(y + h / 2)})"' if rot else ""
    r = f' rx="{f(rx)}"' if rx else ""
    return (f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}"{r}'
            f'{attrs(fill, sw, stroke, op, extra)}/>')


def pts_text(pts):
    return " ".join(f"{f(x)},{f(y)}" for x, y in pts)


def polygon(pts, fill=WHITE, sw=None, stroke=None, op=None):
    return f'<polygon points="{pts_text(pts)}"{attrs(fill, sw, stroke, op)}/>'


def lines_d(pts, closed=False):
    d = f"M{f(pts[0][0])},{f(pts[0][1])}" + "".join(f" L{f(x)},{f(y)}" for x, y in pts[1:])
    return d + (" Z" if closed else "")


def smooth_d(pts, closed=False, tension=1.0):
    """A Catmull-Rom curve through every point, as cubic Beziers: the traced waypoints lie on it."""
    n = len(pts)
    if n < 3:
        return lines_d(pts, closed)
    d = f"M{f(pts[0][0])},{f(pts[0][1])}"
    count = n if closed else n - 1
    for i in range(count):
        p0 = pts[(i - 1) % n] if (closed or i > 0) else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if (closed or i + 2 < n) else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6 * tension, p1[1] + (p2[1] - p0[1]) / 6 * tension)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6 * tension, p2[1] - (p3[1] - p1[1]) / 6 * tension)
        d += f" C{f(c1[0])},{f(c1[1])} {f(c2[0])},{f(c2[1])} {f(p2[0])},{f(p2[1])}"
    return d + (" Z" if closed else "")


def tube(d, color, width, outline=8):
    """A thick coloured band with an ink rim: the ink stroke below, the colour on top."""
    return [path(d, sw=width + 2 * outline), path(d, stroke=color, sw=width)]


CLOUD = "M0,0 q40,-50 90,-10 q30,-40 80,0 q40,10 20,40 h-180 q-30,-10 -10,-30 z"


def cloud(x, y, s=1.0):
    return path(CLOUD, fill=WHITE, sw=8 / s, extra=f'transform="translate({f(x)} {f(y)}) scale({f(s)})"')


def sun(x, y, r=55):
    return circle(x, y, r, fill=SUN)


def star(x, y, r, fill=SUN, inner=0.45, points=5, rot=-90, sw=None):
    pts = []
    for i in range(points * 2):
        a = math.radians(rot + i * 180 / points)
        rr = r if i % 2 == 0 else r * inner
        pts.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    return polygon(pts, fill=fill, sw=sw)


def sparkle(x, y, r=20, fill=SUN):
    k = r * 0.18
    return path(f"M{f(x)},{f(y - r)} Q{f(x + k)},{f(y - k)} {f(x + r)},{f(y)} "
                f"Q{f(x + k)},{f(y + k)} {f(x)},{f(y + r)} Q{f(x - k)},{f(y + k)} {f(x - r)},{f(y)} "
                f"Q{f(x - k)},{f(y - k)} {f(x)},{f(y - r)} Z", fill=fill, sw=6)


def shadow(x, y, rx, ry=22):
    return ellipse(x, y, rx, ry, fill=GROUND, stroke="none")


def grass(x, y, color=TEAL):
    return path(f"M{f(x - 20)},{f(y)} Q{f(x - 18)},{f(y - 26)} {f(x - 27)},{f(y - 40)} "
                f"M{f(x)},{f(y)} Q{f(x)},{f(y - 31)} {f(x + 4)},{f(y - 50)} "
                f"M{f(x + 20)},{f(y)} Q{f(x + 20)},{f(y - 23)} {f(x + 30)},{f(y - 36)}",
                stroke=color, sw=8)


def eyes(x, y, gap=36, r=13):
    return [circle(x - gap / 2, y, r, fill=INK, stroke="none"),
            circle(x - gap / 2 + r * 0.35, y - r * 0.35, r * 0.36, fill=WHITE, stroke="none"),
            circle(x + gap / 2, y, r, fill=INK, stroke="none"),
            circle(x + gap / 2 + r * 0.35, y - r * 0.35, r * 0.36, fill=WHITE, stroke="none")]


def smile(x, y, w=30, sw=6):
    return path(f"M{f(x - w / 2)},{f(y)} Q{f(x)},{f(y + w * 0.45)} {f(x + w / 2)},{f(y)}", sw=sw)


def cheeks(x, y, gap=90, rx=16, ry=10):
    return [ellipse(x - gap / 2, y, rx, ry, fill=CORAL, stroke="none", op=0.35),
            ellipse(x + gap / 2, y, rx, ry, fill=CORAL, stroke="none", op=0.35)]


def face(x, y, gap=40, r=12, mouth=28):
    return eyes(x, y, gap, r) + [smile(x, y + r * 2.2, mouth)] + cheeks(x, y + r * 1.9, gap * 2.1)


def drops(points, r=9):
    return [path(f"M{f(x)},{f(y - 2.2 * r)} Q{f(x + r)},{f(y - 0.4 * r)} {f(x)},{f(y + r)} "
                 f"Q{f(x - r)},{f(y - 0.4 * r)} {f(x)},{f(y - 2.2 * r)} Z", fill=SKY, sw=5)
            for x, y in points]


def sky_props(seed=0):
    """A few props for the sky corners, varied by seed so scenes do not repeat."""
    sets = [
        [cloud(90, 150, 0.9), cloud(730, 120, 0.8), sun(870, 230, 45)],
        [cloud(120, 120, 0.8), sun(140, 250, 40), cloud(760, 200, 0.9)],
        [sun(850, 140, 50), cloud(80, 210, 0.8), cloud(640, 90, 0.6)],
        [cloud(760, 130, 1.0), cloud(90, 230, 0.7)],
        [sparkle(150, 160, 22), sparkle(860, 220, 18), sparkle(820, 110, 12, WHITE)],
        [star(150, 150, 22), star(850, 130, 18), sparkle(120, 300, 14, WHITE), star(880, 330, 12)],
    ]
    return sets[seed % len(sets)]


def night_props(seed=0):
    base = [star(140, 150, 20), star(860, 130, 16), star(120, 420, 12), star(880, 380, 13),
            sparkle(760, 220, 14, WHITE), sparkle(230, 260, 12, WHITE)]
    return base[seed % 2:] if seed % 2 else base


def turned(elements, degrees, cx=500, cy=500):
    """The elements turned about (cx, cy), clockwise positive (SVG rotate)."""
    return [f'<g transform="rotate({f(degrees)} {f(cx)} {f(cy)})">'] + list(elements) + ["</g>"]


def turn_points(pts, degrees, cx=500, cy=500):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(round(cx + (x - cx) * c - (y - cy) * s), round(cy + (x - cx) * s + (y - cy) * c)) for x, y in pts]
