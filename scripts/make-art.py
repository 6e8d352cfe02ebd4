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


def choice_icon(kind, index, on):
    """A 32 x 32 choice button of the remarks alignment dialog."""
    fill = ACCENT if on else "#3c3d3e"
    ink = WINDOW if on else "#b0b1b2"
    body = f'<rect x="0.5" y="0.5" width="31" height="31" rx="5" fill="{fill}" stroke="{GREY}"/>\n'
    if kind == "font":
        size = (10, 14, 19, 25)[index]
        body += (f'<text x="16" y="{16 + size * 0.36:.1f}" font-family="{FONT}" font-size="{size}" '
                 f'fill="{ink}" text-anchor="middle">あ</text>\n')
    elif kind == "horz":
        for i, width in enumerate((20, 12, 16)):
            x = (6, 16 - width / 2, 26 - width)[index]
            body += f'<rect x="{x}" y="{8 + i * 6}" width="{width}" height="3" fill="{ink}"/>\n'
    else:
        top = (5, 11.5, 18)[index]
        body += f'<rect x="4" y="3" width="24" height="26" fill="none" stroke="{ink}" stroke-width="1"/>\n'
        for i in range(2):
            body += f'<rect x="8" y="{top + i * 5}" width="16" height="3" fill="{ink}"/>\n'
    return svg(32, 32, body)


def trash_button():
    return svg(36, 32, f'<rect x="0" y="0" width="36" height="32" rx="6" fill="{GREY}"/>\n'
                       f'<path d="M11,10 h14 M15,10 v-2 h6 v2 M13,12 l1,12 h8 l1,-12" stroke="{WHITE}" '
                       f'stroke-width="2" fill="none" stroke-linejoin="round"/>\n')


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
    # Blackboard grid editor: the image button (normal, pressed) and the delete button.
    "BTN_MAMEZU_N": button(88, 30, ACCENT, WINDOW, "豆図を選択", size=13),
    "BTN_MAMEZU_D": button(88, 30, ACCENT, WINDOW, "豆図を選択", size=13, pressed=True),
    "BTN_DELETE": trash_button(),
    # Remarks alignment dialog.
    "TEXT_ALIGN_BACK": panel(520, 400),
    "NOKOUJI_CANCEL_N": button(144, 44, GREY, WHITE, "キャンセル"),
    "OPTION_NEXT_IMAGE": button(144, 44, ACCENT, WINDOW, "OK"),
    "FONT_SMALL_OFF": choice_icon("font", 0, False),
    "FONT_SMALL_ON": choice_icon("font", 0, True),
    "FONT_MIDDLE_OFF": choice_icon("font", 1, False),
    "FONT_MIDDLE_ON": choice_icon("font", 1, True),
    "FONT_LARGE_OFF": choice_icon("font", 2, False),
    "FONT_LARGE_ON": choice_icon("font", 2, True),
    "FONT_BIG_OFF": choice_icon("font", 3, False),
    "FONT_BIG_ON": choice_icon("font", 3, True),
    "HORZ_LEFT_OFF": choice_icon("horz", 0, False),
    "HORZ_LEFT_ON": choice_icon("horz", 0, True),
    "HORZ_CENTER_OFF": choice_icon("horz", 1, False),
    "HORZ_CENTER_ON": choice_icon("horz", 1, True),
    "HORZ_RIGHT_OFF": choice_icon("horz", 2, False),
    "HORZ_RIGHT_ON": choice_icon("horz", 2, True),
    "VERT_TOP_OFF": choice_icon("vert", 0, False),
    "VERT_TOP_ON": choice_icon("vert", 0, True),
    "VERT_CENTER_OFF": choice_icon("vert", 1, False),
    "VERT_CENTER_ON": choice_icon("vert", 1, True),
    "VERT_BOTTOM_OFF": choice_icon("vert", 2, False),
    "VERT_BOTTOM_ON": choice_icon("vert", 2, True),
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
