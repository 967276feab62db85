#!/usr/bin/env python3
"""Draws the crash dialog's button images: 16 x 16 pixels of 32 bits with alpha after a
40-byte bitmap header (rows bottom-up), 1064 bytes each. Shapes are drawn at 4x4
sub-pixels per pixel, so edges get partial alpha. Run it here to redraw FXI*.bmp."""
import math
import struct

S = 4  # sub-pixels per pixel and axis


def image(shapes):
    """shapes: list of (inside(x, y) -> bool, (r, g, b)); later shapes cover earlier ones."""
    rows = []
    for py in range(16):
        row = []
        for px in range(16):
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(S):
                for sx in range(S):
                    x = px + (sx + 0.5) / S
                    y = py + (sy + 0.5) / S
                    colour = None
                    for inside, c in shapes:
                        if inside(x, y):
                            colour = c
                    if colour:
                        covered += 1
                        for i in range(3):
                            acc[i] += colour[i]
            alpha = covered / (S * S)
            if covered:
                rgb = [round(a / covered) for a in acc]
            else:
                rgb = [0, 0, 0]
            # The blend on the face uses alpha + 1, so fully transparent is alpha 0 and
            # fully opaque 255.
            row.append((rgb, round(alpha * 255)))
        rows.append(row)
    header = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 32, 0, 1024, 0, 0, 0, 0)
    body = b"".join(struct.pack("<BBBB", c[2], c[1], c[0], a)
                    for row in reversed(rows) for c, a in row)
    return header + body


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1, gap_from=None, gap_to=None):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not r0 <= d <= r1:
            return False
        if gap_from is None:
            return True
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return not gap_from <= a <= gap_to
    return inside


def polygon(points):
    def inside(x, y):
        n, hit = len(points), False
        for i in range(n):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
            if (y0 > y) != (y1 > y) and x < (x1 - x0) * (y - y0) / (y1 - y0) + x0:
                hit = not hit
        return hit
    return inside


def line(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= width / 2
    return inside


DARK = (40, 40, 48)
WHITE = (255, 255, 255)

IMAGES = {
    "MAIL": [(rect(1, 3, 15, 13), DARK), (rect(2, 4, 14, 12), (250, 246, 224)),
             (line(2, 4.5, 8, 9, 1.2), DARK), (line(14, 4.5, 8, 9, 1.2), DARK)],
    "SAVE": [(rect(1, 1, 15, 15), (30, 60, 140)), (rect(3, 1, 13, 7), WHITE),
             (rect(4, 10, 12, 15), (200, 200, 210)), (rect(9, 11, 11, 14), (30, 60, 140))],
    "PRINT": [(rect(4, 1, 12, 7), WHITE), (rect(1, 6, 15, 12), (110, 110, 120)),
              (rect(4, 10, 12, 15), WHITE), (rect(5, 12, 11, 13), DARK),
              (rect(12, 7, 14, 8), (80, 200, 80))],
    "SHOW": [(rect(2, 1, 12, 15), DARK), (rect(3, 2, 11, 14), WHITE),
             (rect(4, 4, 10, 5), DARK), (rect(4, 6, 9, 7), DARK), (rect(4, 8, 10, 9), DARK),
             (circle(11, 10, 3.6), DARK), (circle(11, 10, 2.4), (190, 220, 255)),
             (line(13, 12, 15.5, 14.5, 1.8), DARK)],
    "CONTINUE": [(circle(8, 8, 7.5), (30, 130, 50)), (polygon([(6, 4), (12, 8), (6, 12)]), WHITE)],
    "CANTCONTINUE": [(circle(8, 8, 7.5), (150, 150, 150)),
                     (polygon([(6, 4), (12, 8), (6, 12)]), (225, 225, 225))],
    "RESTART": [(ring(8, 8.5, 4, 6.5, 280, 330), (30, 90, 180)),
                (polygon([(9.5, 0.5), (15, 3.5), (9.5, 6.5)]), (30, 90, 180))],
    "CLOSE": [(circle(8, 8, 7.5), (190, 30, 30)), (line(5, 5, 11, 11, 2.2), WHITE),
              (line(11, 5, 5, 11, 2.2), WHITE)],
}

if __name__ == "__main__":
    for name, shapes in IMAGES.items():
        data = image(shapes)
        assert len(data) == 1064
        with open("FXI" + name + ".bmp", "wb") as out:
            out.write(data)
