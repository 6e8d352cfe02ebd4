#!/usr/bin/env python3
"""Writes the program's art as SVG files into resources/art and lists them in
resources/art.qrc. Flat shapes in the program's colours: window RGB 40,41,42,
accent RGB 255,204,0. Each image is named as the windows ask for it (BTN_YES,
DIALOG_BACK, ...). Add an entry to ART and run the script again; commit the SVGs."""
import os

WINDOW = "#28292a"
ACCENT = "#ffcc00"
GREY = "#5a5b5c"
WHITE = "#ffffff"
FONT = "IPAexGothic"


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n{body}</svg>\n')


def panel(w, h):
    return svg(w, h, f'<rect x="1" y="1" width="{w - 2}" height="{h - 2}" rx="12" '
                     f'fill="{WINDOW}" stroke="{ACCENT}" stroke-width="2"/>\n')


def button(w, h, fill, ink, label, size=18, pressed=False, disabled=False):
    if disabled:
        fill, ink = "#3c3d3e", "#8a8b8c"
    shade = '<rect x="0" y="0" width="{w}" height="{h}" rx="{r}" fill="#000000" opacity="0.18"/>\n' \
        .format(w=w, h=h, r=h // 2) if pressed else ""
    return svg(w, h,
               f'<rect x="0" y="0" width="{w}" height="{h}" rx="{h // 2}" fill="{fill}"/>\n{shade}'
               f'<text x="{w / 2}" y="{h / 2 + size * 0.36:.1f}" font-family="{FONT}" font-size="{size}" '
               f'fill="{ink}" text-anchor="middle">{label}</text>\n')


def board(fill, frame):
    return svg(400, 300, f'<rect x="0" y="0" width="400" height="300" fill="{frame}"/>\n'
                         f'<rect x="8" y="8" width="384" height="284" fill="{fill}"/>\n')


def close_x(size, ring, ink):
    c = size / 2
    d = size * 0.2
    return svg(size, size,
               f'<circle cx="{c}" cy="{c}" r="{c - 1}" fill="{ring}"/>\n'
               f'<path d="M{c - d},{c - d} L{c + d},{c + d} M{c + d},{c - d} L{c - d},{c + d}" '
               f'stroke="{ink}" stroke-width="{max(2, size // 12)}" stroke-linecap="round"/>\n')


def folder_button(pressed):
    fill = "#e6b800" if pressed else ACCENT
    return svg(40, 32, f'<rect x="0" y="0" width="40" height="32" rx="6" fill="{fill}"/>\n'
                       f'<path d="M10,10 h7 l3,3 h10 v11 h-20 z" fill="{WINDOW}"/>\n')


def check_box(state):
    body = f'<rect x="1" y="1" width="14" height="14" rx="2" fill="{WHITE}" stroke="{GREY}" stroke-width="1"/>\n'
    if state == "on":
        body = f'<rect x="1" y="1" width="14" height="14" rx="2" fill="{ACCENT}"/>\n' \
               f'<path d="M4,8 L7,11 L12,5" stroke="{WINDOW}" stroke-width="2" fill="none"/>\n'
    elif state == "gray":
        body += f'<rect x="4" y="4" width="8" height="8" fill="#a0a0a0"/>\n'
    return svg(16, 16, body)


def grid_icon(label, fill):
    return svg(50, 32, f'<rect x="4" y="5" width="42" height="22" rx="4" fill="{fill}"/>\n'
                       f'<text x="25" y="21" font-family="{FONT}" font-size="12" fill="{WHITE}" '
                       f'text-anchor="middle">{label}</text>\n')


def grid_separator(left, right):
    return svg(11, 32, f'<rect x="0" y="0" width="11" height="32" fill="{right}"/>\n'
                       f'<path d="M0,0 L6,0 L11,16 L6,32 L0,32 z" fill="{left}"/>\n'
                       f'<path d="M6,0 L11,16 L6,32" stroke="{WHITE}" stroke-width="1" fill="none"/>\n')


def grid_sign(plus, pressed):
    fill = "#d9d9d9" if pressed else WHITE
    bar = '<rect x="9" y="4" width="2" height="10" fill="#666666"/>\n' if plus else ""
    return svg(20, 18, f'<rect x="0.5" y="0.5" width="19" height="17" rx="3" fill="{fill}" stroke="#999999"/>\n'
                       f'<rect x="5" y="8" width="10" height="2" fill="#666666"/>\n{bar}')


ART = {
    # Dialog panels (the 512 x 212 dialog panel, the blackboard confirmation, notices).
    "DIALOG_BACK": panel(512, 212),
    "LOADING": panel(512, 212),
    "KOKUBAN_BACK": panel(560, 540),
    "LIMITOVER_BACK": panel(560, 310),
    # Buttons of 144 x 44; pressed ones are drawn moved by one pixel.
    "BTN_YES": button(144, 44, ACCENT, WINDOW, "はい"),
    "BTN_NO": button(144, 44, GREY, WHITE, "いいえ"),
    "BTN_CONNECT": button(144, 44, ACCENT, WINDOW, "再接続"),
    "BTN_CLOSE": button(144, 44, GREY, WHITE, "閉じる"),
    "BTN_YES_N": button(144, 44, ACCENT, WINDOW, "はい"),
    "BTN_YES_D": button(144, 44, ACCENT, WINDOW, "はい", pressed=True),
    "INFO_BTN_CLOSE": close_x(41, WINDOW, WHITE),
    "BTN_CLOSE_X_N": close_x(24, GREY, WHITE),
    "BTN_CLOSE_X_S": close_x(24, ACCENT, WINDOW),
    "BTN_SELECT_FOLDER_N": folder_button(False),
    "BTN_SELECT_FOLDER_D": folder_button(True),
    "SELECT_FOLDER_BACK": svg(400, 32, f'<rect x="0.5" y="0.5" width="399" height="31" rx="4" '
                                       f'fill="{WHITE}" stroke="{GREY}"/>\n'),
    # Check marks.
    "KOKUBAN_CHECK": svg(48, 48, f'<circle cx="24" cy="24" r="23" fill="{ACCENT}"/>\n'
                                 f'<path d="M13,25 L21,33 L36,16" stroke="{WINDOW}" stroke-width="5" '
                                 f'fill="none" stroke-linecap="round" stroke-linejoin="round"/>\n'),
    "CALS_CHECK_ON": check_box("on"),
    "CALS_CHECK_OFF": check_box("off"),
    "CALS_CHECK_GRAY": check_box("gray"),
    # Separators.
    "SEPALEFT": svg(8, 40, f'<rect x="3" y="0" width="2" height="40" fill="{GREY}"/>\n'),
    "SEPARIGHT": svg(8, 40, f'<rect x="3" y="0" width="2" height="40" fill="{GREY}"/>\n'),
    # Built-in blackboard backgrounds in the order green, white, jet black, yellow.
    "KOKUBAN_BACK_G": board("#1d5a3a", "#7a5230"),
    "KOKUBAN_BACK_W": board("#f7f7f2", "#9a9a9a"),
    "KOKUBAN_BACK_B": board("#161616", "#7a5230"),
    "KOKUBAN_BACK_Y": board("#f2d13c", "#7a5230"),
    # The tree editor's grid: standard icons (50 x 32), separators between the coloured
    # tags of a title band (11 x 32, left colour into right colour), the blackboard
    # number box, plus and minus (20 x 18), the image icon and the image button.
    "GRID_ICON_CALS": grid_icon("CALS", "#2f6f9f"),
    "GRID_ICON_EIZEN": grid_icon("営繕", "#7a5230"),
    "GRID_SP_GREEN_BLUE": grid_separator("#add6c2", "#add6eb"),
    "GRID_SP_BLUE_ORANGE": grid_separator("#add6eb", "#ffd699"),
    "GRID_SP_ORANGE_GREEN": grid_separator("#ffd699", "#adebeb"),
    "GRID_SP_BLUE_GREEN": grid_separator("#adebeb", "#d2e7af"),
    "GRID_SP_BLACK_GREEN": grid_separator("#c2c2c2", "#add6c2"),
    "GRID_KOKUBAN_ICON": svg(37, 28, f'<rect x="0" y="0" width="37" height="28" rx="3" fill="#7a5230"/>\n'
                                     f'<rect x="2" y="2" width="33" height="24" rx="2" fill="#1d5a3a"/>\n'),
    "GRID_PLUS_N": grid_sign(True, False),
    "GRID_PLUS_D": grid_sign(True, True),
    "GRID_MINUS_N": grid_sign(False, False),
    "GRID_MINUS_D": grid_sign(False, True),
    "BTN_MAMEZU2": svg(42, 42, f'<rect x="1" y="1" width="40" height="40" rx="4" fill="{WHITE}" stroke="{GREY}"/>\n'
                               f'<path d="M8,32 L17,20 L24,28 L29,23 L35,32 z" fill="#6fa8dc"/>\n'
                               f'<circle cx="28" cy="13" r="4" fill="{ACCENT}"/>\n'),
    "BTN_MAMEZU_N": button(96, 25, GREY, WHITE, "豆図を選択", size=12),
    "BTN_MAMEZU_D": button(96, 25, GREY, WHITE, "豆図を選択", size=12, pressed=True),
}


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    os.makedirs(os.path.join(root, "art"), exist_ok=True)
    for name, text in ART.items():
        with open(os.path.join(root, "art", name + ".svg"), "w", encoding="utf-8") as f:
            f.write(text)
    with open(os.path.join(root, "art.qrc"), "w", encoding="utf-8") as f:
        f.write('<RCC>\n  <qresource prefix="/">\n')
        for name in sorted(ART):
            f.write(f'    <file>art/{name}.svg</file>\n')
        f.write('  </qresource>\n</RCC>\n')


if __name__ == "__main__":
    main()
