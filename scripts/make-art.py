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
}


def skin_base():
    # The nine-slice frame of every main window: a title band with the accent line,
    # the page area and a bottom band, drawn at 400 x 400 and stretched.
    return svg(400, 400,
               f'<rect x="0" y="0" width="400" height="400" fill="{WINDOW}"/>\n'
               f'<rect x="0" y="0" width="400" height="60" fill="#1e1f20"/>\n'
               f'<rect x="0" y="60" width="400" height="3" fill="{ACCENT}"/>\n'
               f'<rect x="24" y="122" width="352" height="1" fill="{GREY}"/>\n'
               f'<rect x="0" y="310" width="400" height="90" fill="#232425"/>\n'
               f'<rect x="0" y="310" width="400" height="1" fill="{GREY}"/>\n')


def menu_card(w, h, icon, selected):
    stroke = ACCENT if selected else GREY
    width = 4 if selected else 2
    return svg(w, h,
               f'<rect x="{width / 2}" y="{width / 2}" width="{w - width}" height="{h - width}" rx="16" '
               f'fill="#343536" stroke="{stroke}" stroke-width="{width}"/>\n{icon}')


def icon_tablet(cx, cy, accent):
    return (f'<rect x="{cx - 60}" y="{cy - 80}" width="120" height="160" rx="12" fill="none" '
            f'stroke="{accent}" stroke-width="6"/>\n'
            f'<circle cx="{cx}" cy="{cy + 64}" r="5" fill="{accent}"/>\n')


def icon_board(cx, cy):
    return (f'<rect x="{cx - 80}" y="{cy - 55}" width="160" height="110" fill="#1d5a3a" stroke="#7a5230" '
            f'stroke-width="8"/>\n'
            f'<path d="M{cx - 60},{cy - 25} h120 M{cx - 60},{cy} h120 M{cx - 60},{cy + 25} h80" '
            f'stroke="{WHITE}" stroke-width="3"/>\n')


def icon_book(cx, cy):
    return (f'<rect x="{cx - 70}" y="{cy - 60}" width="140" height="120" rx="6" fill="none" stroke="{WHITE}" '
            f'stroke-width="5"/>\n'
            f'<path d="M{cx},{cy - 60} v120" stroke="{WHITE}" stroke-width="5"/>\n'
            f'<rect x="{cx - 58}" y="{cy - 44}" width="46" height="34" fill="{ACCENT}"/>\n'
            f'<rect x="{cx + 12}" y="{cy - 44}" width="46" height="34" fill="{ACCENT}"/>\n')


def icon_ruler(cx, cy):
    ticks = "".join(f'M{cx - 80 + i * 20},{cy - 20} v{20 if i % 2 else 32} ' for i in range(9))
    return (f'<rect x="{cx - 90}" y="{cy - 25}" width="180" height="50" rx="4" fill="none" stroke="{ACCENT}" '
            f'stroke-width="5"/>\n<path d="{ticks}" stroke="{ACCENT}" stroke-width="3"/>\n')


def icon_report(cx, cy):
    return (f'<path d="M{cx - 55},{cy - 70} h80 l30,30 v110 h-110 z" fill="none" stroke="{WHITE}" '
            f'stroke-width="5"/>\n'
            f'<path d="M{cx - 35},{cy - 20} h70 M{cx - 35},{cy + 5} h70 M{cx - 35},{cy + 30} h45" '
            f'stroke="{ACCENT}" stroke-width="5"/>\n')


def icon_photo(cx, cy):
    return (f'<rect x="{cx - 80}" y="{cy - 55}" width="160" height="110" rx="8" fill="none" stroke="{WHITE}" '
            f'stroke-width="5"/>\n'
            f'<circle cx="{cx - 35}" cy="{cy - 20}" r="14" fill="{ACCENT}"/>\n'
            f'<path d="M{cx - 70},{cy + 45} l45,-45 l30,30 l20,-20 l45,35 z" fill="{ACCENT}"/>\n')


ART.update({
    # The skin of the common wizard window.
    "BASE_IMAGE": skin_base(),
    "TITLE_IMAGE": svg(360, 40, f'<text x="180" y="29" font-family="{FONT}" font-size="24" fill="{ACCENT}" '
                                f'text-anchor="middle">TovelinConnect2020</text>\n'),
    "BACK_IMAGE": button(144, 44, GREY, WHITE, "戻る"),
    "NEXT_N_IMAGE": button(144, 44, ACCENT, WINDOW, "次へ"),
    "NEXT_D_IMAGE": button(144, 44, ACCENT, WINDOW, "次へ", disabled=True),
    "HELP_IMAGE": svg(36, 36, f'<circle cx="18" cy="18" r="17" fill="{GREY}"/>\n'
                              f'<text x="18" y="26" font-family="{FONT}" font-size="22" fill="{WHITE}" '
                              f'text-anchor="middle">?</text>\n'),
    # The first menu's choices: the name and description are drawn over the lower part.
    "APP_KOUJIKOKUBAN_N": menu_card(360, 420, icon_tablet(180, 130, WHITE), False),
    "APP_KOUJIKOKUBAN_S": menu_card(360, 420, icon_tablet(180, 130, ACCENT), True),
    "APP_DEKIGATA_N": menu_card(360, 420, icon_ruler(180, 130), False),
    "APP_DEKIGATA_S": menu_card(360, 420, icon_ruler(180, 130), True),
    "KOKUBAN_N": menu_card(320, 360, icon_board(160, 130), False),
    "KOKUBAN_S": menu_card(320, 360, icon_board(160, 130), True),
    "DAICHOU_N": menu_card(320, 360, icon_book(160, 130), False),
    "DAICHOU_S": menu_card(320, 360, icon_book(160, 130), True),
    "DEKIGATA_JISSOKU_N": menu_card(290, 360, icon_ruler(145, 130), False),
    "DEKIGATA_JISSOKU_S": menu_card(290, 360, icon_ruler(145, 130), True),
    "DEKIGATA_CHOUHYOU_N": menu_card(290, 360, icon_report(145, 130), False),
    "DEKIGATA_CHOUHYOU_S": menu_card(290, 360, icon_report(145, 130), True),
    "DEKIGATA_DAICHOU_N": menu_card(290, 360, icon_photo(145, 130), False),
    "DEKIGATA_DAICHOU_S": menu_card(290, 360, icon_photo(145, 130), True),
})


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
