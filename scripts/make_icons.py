#!/usr/bin/env python3
"""Draws the game's icon (a yellow truck with a sheep on a green field) as an SVG and as the PNG
sizes the web manifest and the desktop need: scripts/make_icons.py OUT_DIR."""
import os
import sys

from PIL import Image, ImageDraw

# Shapes on a 512-unit square: (kind, colour, coordinates).
SHAPES = [
    ("round", "#2f5a32", (0, 0, 512, 512, 96)),        # the field
    ("rect", "#3f7a3f", (0, 330, 512, 512)),           # the road's verge
    ("rect", "#6b6b6b", (0, 372, 512, 432)),           # the road
    ("rect", "#e8b93c", (70, 200, 330, 360)),          # the truck's box
    ("rect", "#e8b93c", (330, 250, 440, 360)),         # its cab
    ("rect", "#9fd3e8", (350, 265, 420, 310)),         # the cab's window
    ("ellipse", "#f2f2e8", (130, 230, 270, 320)),      # a sheep in the box
    ("ellipse", "#2a2a2a", (240, 245, 290, 290)),      # its head
    ("ellipse", "#222222", (100, 330, 170, 400)),      # the wheels
    ("ellipse", "#222222", (350, 330, 420, 400)),
]


def svg():
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512">']
    for kind, colour, c in SHAPES:
        if kind == "round":
            parts.append(f'<rect x="{c[0]}" y="{c[1]}" width="{c[2] - c[0]}" height="{c[3] - c[1]}" rx="{c[4]}" fill="{colour}"/>')
        elif kind == "rect":
            parts.append(f'<rect x="{c[0]}" y="{c[1]}" width="{c[2] - c[0]}" height="{c[3] - c[1]}" fill="{colour}"/>')
        else:
            parts.append(f'<ellipse cx="{(c[0] + c[2]) / 2}" cy="{(c[1] + c[3]) / 2}" rx="{(c[2] - c[0]) / 2}" '
                         f'ry="{(c[3] - c[1]) / 2}" fill="{colour}"/>')
    parts.append("</svg>\n")
    return "\n".join(parts)


def png(size):
    scale = 4  # drawn larger and scaled down for smooth edges
    image = Image.new("RGBA", (size * scale, size * scale), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    k = size * scale / 512
    for kind, colour, c in SHAPES:
        box = [round(v * k) for v in c[:4]]
        if kind == "round":
            draw.rounded_rectangle(box, radius=round(c[4] * k), fill=colour)
        elif kind == "rect":
            draw.rectangle(box, fill=colour)
        else:
            draw.ellipse(box, fill=colour)
    # The road and verge stay inside the rounded field.
    mask = Image.new("L", image.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, image.width - 1, image.height - 1], radius=round(96 * k), fill=255)
    image.putalpha(Image.composite(image.getchannel("A"), mask, mask))
    return image.resize((size, size), Image.LANCZOS)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "icon.svg"), "w") as f:
        f.write(svg())
    for size in (192, 256, 512):
        png(size).save(os.path.join(out, f"icon-{size}.png"), optimize=True)


if __name__ == "__main__":
    main()
