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


def tree_box(expanded):
    mark = "M4,8 h8" if expanded else "M4,8 h8 M8,4 v8"
    return svg(16, 16, f'<rect x="0.5" y="0.5" width="15" height="15" rx="2" fill="{WHITE}" stroke="{GREY}"/>\n'
                       f'<path d="{mark}" stroke="{WINDOW}" stroke-width="2"/>\n')


def level_label(text, fill):
    return svg(96, 24, f'<rect x="0" y="0" width="96" height="24" rx="12" fill="{fill}"/>\n'
                       f'<text x="48" y="17" font-family="{FONT}" font-size="13" fill="{WHITE}" '
                       f'text-anchor="middle">{text}</text>\n')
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
    # The blackboard confirmation: its question above the picture (500 x 375 at most,
    # centred), the buttons below it.
    "KOKUBAN_BACK": svg(560, 540, f'<rect x="1" y="1" width="558" height="538" rx="12" '
                                  f'fill="{WINDOW}" stroke="{ACCENT}" stroke-width="2"/>\n'
                                  f'<text x="280" y="56" font-family="{FONT}" font-size="18" fill="{WHITE}" '
                                  f'text-anchor="middle">この黒板でよろしいですか？</text>\n'),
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
    # Expand boxes and level labels of the organisation item tree.
    "CALS_COLLAPSED": tree_box(False),
    "CALS_EXPANDED": tree_box(True),
    "CALS_BUNRUI": level_label("大分類", "#3f6fb5"),
    "CALS_KUBUN": level_label("写真区分", "#3f8f6f"),
    "CALS_KOUSHU": level_label("工種", "#b5793f"),
    "CALS_SHUBETU": level_label("種別", "#8f5fb5"),
    "CALS_SAIBETU": level_label("細別", "#b55f7a"),
    "CALS_TITLE": level_label("写真タイトル", "#5a5b5c"),
    "EIZEN_SHUMOKU": level_label("工事種目", "#3f6fb5"),
    "EIZEN_SEKOU": level_label("施工状況", "#3f8f6f"),
    "EIZEN_SHOUSAI": level_label("詳細", "#b5793f"),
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
}

# The installation selection frame: group rows (2000 wide, cut to the cells), tiles
# drawn in three slices (120 pixels at each end kept, the middle stretched), the
# group's open/close buttons, and its two dialogs.
GROUP_FILL = "#333437"
GROUP_LINE = "#5a5b5c"


def group_row(h, part, selected=False):
    w = 2000
    line = ACCENT if selected else GROUP_LINE
    if part == "closed":
        return svg(w, h, f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="12" fill="#3a3b3e" '
                         f'stroke="{line}" stroke-width="{3 if selected else 2}"/>\n')
    # An open group: one frame over its rows; the top row rounds its upper corners,
    # the bottom row its lower ones, the middle rows only show the sides.
    top = 4 if part == "top" else -20
    bottom = h - 4 if part == "bot" else h + 20
    return svg(w, h, f'<rect x="1" y="{top}" width="{w - 2}" height="{bottom - top}" rx="12" fill="{GROUP_FILL}" '
                     f'stroke="{line}" stroke-width="2"/>\n'
               + (f'<rect x="2" y="5" width="{w - 4}" height="{h - 5}" rx="11" fill="#3a3b3e"/>\n'
                  if part == "top" else ""))


def tile(fill, selected):
    w, h = 448, 120
    line = ACCENT if selected else "#4a4b4e"
    icon = (f'<circle cx="56" cy="38" r="16" fill="{ACCENT}"/>\n'
            f'<path d="M48,38 L54,44 L64,32" stroke="{WINDOW}" stroke-width="3" fill="none" '
            f'stroke-linecap="round" stroke-linejoin="round"/>\n') if selected else \
           (f'<rect x="42" y="24" width="28" height="36" rx="4" fill="none" stroke="#9a9b9c" stroke-width="2"/>\n'
            f'<circle cx="56" cy="55" r="2" fill="#9a9b9c"/>\n')
    grip = "".join(f'<rect x="398" y="{y}" width="26" height="3" rx="1.5" fill="#8a8b8c"/>\n' for y in (54, 63, 72))
    return svg(w, h, f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="10" fill="{fill}" '
                     f'stroke="{line}" stroke-width="{3 if selected else 1}"/>\n{icon}{grip}')


def group_button(opened):
    path = "M11,14 L18,21 L25,14" if opened else "M15,11 L22,18 L15,25"
    return svg(36, 36, f'<circle cx="18" cy="18" r="17" fill="#4a4b4e"/>\n'
                       f'<path d="{path}" stroke="{WHITE}" stroke-width="3" fill="none" '
                       f'stroke-linecap="round" stroke-linejoin="round"/>\n')


def serial_picture():
    return svg(320, 140,
               f'<rect x="60" y="6" width="200" height="128" rx="10" fill="#1e1f20" stroke="#9a9b9c" stroke-width="3"/>\n'
               f'<rect x="74" y="20" width="172" height="100" fill="#f4f4f4"/>\n'
               f'<text x="84" y="44" font-family="{FONT}" font-size="13" fill="#555555">設定</text>\n'
               f'<rect x="82" y="56" width="156" height="26" rx="3" fill="{WHITE}" stroke="{ACCENT}" stroke-width="2"/>\n'
               f'<text x="90" y="74" font-family="{FONT}" font-size="12" fill="#222222">シリアルID  A1B2-C3D4</text>\n'
               f'<rect x="82" y="90" width="120" height="6" fill="#cccccc"/>\n'
               f'<rect x="82" y="102" width="90" height="6" fill="#cccccc"/>\n')


ART.update({
    "SERIAL_GROUPBACK_N": group_row(122, "closed"),
    "SERIAL_GROUPBACK_S": group_row(122, "closed", selected=True),
    "SERIAL_GROUPBACK_TOP": group_row(123, "top"),
    "SERIAL_GROUPBACK_MID": group_row(120, "mid"),
    "SERIAL_GROUPBACK_BOT": group_row(120, "bot"),
    "SERIAL_BACK_NORMAL_N": tile("#3c3d40", False),
    "SERIAL_BACK_NORMAL_S": tile("#3c3d40", True),
    "SERIAL_BACK_GROUP_N": tile("#46474b", False),
    "SERIAL_BACK_GROUP_S": tile("#46474b", True),
    "SERIAL_BTN_GOPEN_N": group_button(False),
    "SERIAL_BTN_GCLOSE_N": group_button(True),
    "SERIAL_COMMENT_BACK": panel(512, 260),
    "SERIAL_COMMENT_CANCEL_N": button(144, 44, GREY, WHITE, "キャンセル"),
    "SERIAL_COMMENT_CANCEL_D": button(144, 44, GREY, WHITE, "キャンセル", pressed=True),
    "SERIAL_COMMENT_OK_N": button(144, 44, ACCENT, WINDOW, "OK"),
    "SERIAL_COMMENT_OK_D": button(144, 44, ACCENT, WINDOW, "OK", pressed=True),
    "SERIALID_BACK": panel(600, 494),
    "SERIALID_PICTURE": serial_picture(),
})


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


def choice_card(label, icon, selected, h=240):
    """A 320 wide choice of the registration wizard's two-choice pages."""
    stroke = ACCENT if selected else GREY
    width = 5 if selected else 2
    ink = ACCENT if selected else WHITE
    return svg(320, h,
               f'<rect x="{width / 2}" y="{width / 2}" width="{320 - width}" height="{h - width}" rx="18" '
               f'fill="#343536" stroke="{stroke}" stroke-width="{width}"/>\n{icon}'
               f'<text x="160" y="212" font-family="{FONT}" font-size="26" fill="{ink}" '
               f'text-anchor="middle">{label}</text>\n')


def icon_link(cx, cy, on):
    ink = ACCENT if on else "#8a8b8c"
    line = f'<path d="M{cx - 30},{cy} h60" stroke="{ink}" stroke-width="6" stroke-dasharray="{0 if on else 8}"/>\n'
    return (f'<rect x="{cx - 100}" y="{cy - 40}" width="70" height="80" rx="8" fill="none" stroke="{WHITE}" '
            f'stroke-width="5"/>\n{line}'
            f'<rect x="{cx + 30}" y="{cy - 40}" width="70" height="80" rx="8" fill="none" stroke="{ink}" '
            f'stroke-width="5"/>\n')


def tick_box(on):
    if on:
        return svg(24, 24, f'<rect x="1" y="1" width="22" height="22" rx="4" fill="{WINDOW}"/>\n'
                           f'<path d="M6,12 L10,17 L18,7" stroke="{ACCENT}" stroke-width="3" fill="none"/>\n')
    return svg(24, 24, f'<rect x="1.5" y="1.5" width="21" height="21" rx="4" fill="none" stroke="{WHITE}" '
                       f'stroke-width="2"/>\n')


def tablet_download():
    return svg(360, 240,
               f'<rect x="70" y="10" width="220" height="220" rx="18" fill="#1e1f20" stroke="#9a9b9c" stroke-width="4"/>\n'
               f'<rect x="86" y="26" width="188" height="188" fill="#1d5a3a"/>\n'
               f'<path d="M106,60 h148 M106,90 h148 M106,120 h100" stroke="{WHITE}" stroke-width="4"/>\n'
               f'<circle cx="230" cy="170" r="30" fill="{ACCENT}"/>\n'
               f'<path d="M230,150 v32 M218,170 l12,14 l12,-14" stroke="{WINDOW}" stroke-width="5" fill="none" '
               f'stroke-linecap="round" stroke-linejoin="round"/>\n')


ART.update({
    # The registration wizard's pages: the two-choice buttons, the construction
    # list's tick boxes, the tag above a template tile, the chosen-file-book frame
    # and the finish page's picture.
    "TCIM_NOTUSE_N": choice_card("", icon_link(160, 100, False), False, 270),
    "TCIM_NOTUSE_S": choice_card("", icon_link(160, 100, False), True, 270),
    "TCIM_USE_N": choice_card("", icon_link(160, 100, True), False, 270),
    "TCIM_USE_S": choice_card("", icon_link(160, 100, True), True, 270),
    "KIJUN_NORMAL2_N": choice_card("通常", icon_book(160, 95), False),
    "KIJUN_NORMAL2_S": choice_card("通常", icon_book(160, 95), True),
    "KIJUN_CALS_N": choice_card("CALS", icon_report(160, 95), False),
    "KIJUN_CALS_S": choice_card("CALS", icon_report(160, 95), True),
    "CHECK_S_IMAGE": tick_box(True),
    "CHECK_N_IMAGE": tick_box(False),
    "KOKUBAN_TAG": svg(96, 24, f'<path d="M0,0 h84 l12,12 l-12,12 h-84 z" fill="#e8e8e8"/>\n'),
    "PDF_SELECTED_FRAME": svg(470, 230, f'<rect x="2" y="2" width="466" height="226" rx="6" fill="none" '
                                        f'stroke="{ACCENT}" stroke-width="4"/>\n'),
    "REGIST_FINISHED_PICTURE": tablet_download(),
})



def color_chip(fill, selected):
    """A 44 x 44 colour choice of the template page; the selected one has an accent ring."""
    ring = (f'<circle cx="22" cy="22" r="20" fill="none" stroke="{ACCENT}" stroke-width="4"/>\n'
            if selected else f'<circle cx="22" cy="22" r="20" fill="none" stroke="{GREY}" stroke-width="2"/>\n')
    return svg(44, 44, f'<circle cx="22" cy="22" r="15" fill="{fill}" stroke="#9a9b9c" stroke-width="1"/>\n{ring}')


def square_icon(glyph, disabled):
    """A 44 x 44 management button of the installation page."""
    fill, ink = ("#3c3d3e", "#8a8b8c") if disabled else (ACCENT, WINDOW)
    return svg(44, 44, f'<rect x="0" y="0" width="44" height="44" rx="8" fill="{fill}"/>\n'
                       f'<g stroke="{ink}" fill="none" stroke-width="3" stroke-linecap="round" '
                       f'stroke-linejoin="round">{glyph}</g>\n')


GLYPH_GROUP = '<rect x="9" y="13" width="26" height="20" rx="2"/><path d="M9,13 l4,-4 h8 l3,4"/>'
GLYPH_EDIT = '<path d="M12,32 l2,-7 l14,-14 l5,5 l-14,14 z M26,13 l5,5"/>'
GLYPH_DELETE = '<path d="M12,14 h20 M17,14 v-3 h10 v3 M15,14 l2,19 h10 l2,-19"/>'

ART.update({
    # The registration wizard's own buttons: installation management, the construction
    # and template pages, the editors' tools, and the confirmation page's Next and Back.
    "BTN_MANAGE_SERIAL_ID_N": button(176, 44, GREY, WHITE, "シリアルID管理"),
    "SERIAL_BTN_GROUP_N": square_icon(GLYPH_GROUP, False),
    "SERIAL_BTN_GROUP_D": square_icon(GLYPH_GROUP, True),
    "SERIAL_BTN_EDIT_N": square_icon(GLYPH_EDIT, False),
    "SERIAL_BTN_EDIT_D": square_icon(GLYPH_EDIT, True),
    "SERIAL_BTN_DELETE_N": square_icon(GLYPH_DELETE, False),
    "SERIAL_BTN_DELETE_D": square_icon(GLYPH_DELETE, True),
    "BTN_KANRYOU_N": button(144, 44, ACCENT, WINDOW, "完了"),
    "BTN_KANRYOU_D": button(144, 44, ACCENT, WINDOW, "完了", pressed=True),
    "SELECT_PELLARO_KOUJI_N": button(220, 44, GREY, WHITE, "Pellaroの工事から選択", size=16),
    "SELECT_PELLARO_KOUJI_D": button(220, 44, GREY, WHITE, "Pellaroの工事から選択", size=16, pressed=True),
    "ADD_PELLARO_KOUJI_N": button(200, 44, GREY, WHITE, "Pellaroで工事を作成", size=16),
    "ADD_PELLARO_KOUJI_D": button(200, 44, GREY, WHITE, "Pellaroで工事を作成", size=16, pressed=True),
    "BTN_DL_KOKUBAN_N": button(176, 44, GREY, WHITE, "黒板を追加", size=17),
    "BTN_DL_KOKUBAN_D": button(176, 44, GREY, WHITE, "黒板を追加", size=17, pressed=True),
    "BTN_GREEN_N": color_chip("#1d5a3a", False),
    "BTN_GREEN_S": color_chip("#1d5a3a", True),
    "BTN_WHITE_N": color_chip("#f7f7f2", False),
    "BTN_WHITE_S": color_chip("#f7f7f2", True),
    "BTN_BLACK_N": color_chip("#161616", False),
    "BTN_BLACK_S": color_chip("#161616", True),
    "BTN_YELLOW_N": color_chip("#f2d13c", False),
    "BTN_YELLOW_S": color_chip("#f2d13c", True),
    "BTN_ADD_MAMEZU_ANY_N": button(176, 44, GREY, WHITE, "豆図を一括追加", size=17),
    "BTN_ADD_MAMEZU_ANY_D": button(176, 44, GREY, WHITE, "豆図を一括追加", size=17, pressed=True),
    "BTN_ADD_PHOTOINFO_N": button(176, 44, GREY, WHITE, "写真整理情報付与", size=17),
    "BTN_ADD_PHOTOINFO_D": button(176, 44, GREY, WHITE, "写真整理情報付与", size=17, pressed=True),
    "BTN_TEXT_ALIGN": button(120, 44, GREY, WHITE, "文字配置", size=17),
    "BTN_PREVIEW_N": button(120, 44, GREY, WHITE, "PDF出力", size=17),
    "BTN_PREVIEW_D": button(120, 44, GREY, WHITE, "PDF出力", size=17, pressed=True),
    "BTN_CONFIRMDATA_N": button(144, 44, ACCENT, WINDOW, "登録"),
    "BTN_CONFIRMDATA_D": button(144, 44, ACCENT, WINDOW, "登録", disabled=True),
    "BTN_CONTINUE_N": button(176, 44, GREY, WHITE, "黒板を追加作成", size=17),
    "BTN_CONTINUE_D": button(176, 44, GREY, WHITE, "黒板を追加作成", size=17, disabled=True),
    "TCIM_MARK": svg(124, 32, f'<rect x="0" y="0" width="124" height="32" rx="6" fill="{ACCENT}"/>\n'
                             f'<text x="62" y="22" font-family="{FONT}" font-size="16" fill="{WINDOW}" '
                             f'text-anchor="middle">システム連携</text>\n'),
})


def radio(on):
    """A 24 x 24 round choice mark of the list rows."""
    dot = f'<circle cx="12" cy="12" r="5" fill="{WHITE}"/>\n' if on else ""
    return svg(24, 24, f'<circle cx="12" cy="12" r="10" fill="none" stroke="{WHITE}" stroke-width="2"/>\n{dot}')


def transfer_card(icon, selected):
    """A 320 x 300 transfer choice; the page writes the label into its lower third."""
    stroke = ACCENT if selected else GREY
    width = 5 if selected else 2
    return svg(320, 300,
               f'<rect x="{width / 2}" y="{width / 2}" width="{320 - width}" height="{300 - width}" rx="18" '
               f'fill="#343536" stroke="{stroke}" stroke-width="{width}"/>\n{icon}')


def icon_data(cx, cy):
    return (f'<path d="M{cx - 45},{cy - 60} h60 l30,30 v90 h-90 z" fill="none" stroke="{WHITE}" stroke-width="5"/>\n'
            f'<path d="M{cx - 28},{cy - 10} h56 M{cx - 28},{cy + 10} h56 M{cx - 28},{cy + 30} h36" '
            f'stroke="{WHITE}" stroke-width="4"/>\n')


def icon_data_board(cx, cy):
    return (icon_data(cx - 50, cy) +
            f'<rect x="{cx + 5}" y="{cy - 45}" width="100" height="75" fill="#1d5a3a" stroke="#7a5230" '
            f'stroke-width="5"/>\n'
            f'<path d="M{cx + 12},{cy - 20} h86 M{cx + 12},{cy + 5} h86 M{cx + 35},{cy - 42} v70" '
            f'stroke="{WHITE}" stroke-width="2"/>\n'
            f'<path d="M{cx - 8},{cy} h10 l-6,-6 M{cx + 2},{cy} l-6,6" stroke="{ACCENT}" stroke-width="3" fill="none"/>\n')


def structure_drawing():
    """The file-book tile's stand-in when a book has no structure drawing."""
    return svg(150, 150, f'<rect x="4" y="4" width="142" height="142" rx="6" fill="#3a3b3c" stroke="{GREY}" '
                         f'stroke-width="3" stroke-dasharray="8 6"/>\n'
                         f'<path d="M35,105 l25,-50 h30 l25,50 z M50,105 v-18 h50 v18" fill="none" '
                         f'stroke="#8a8b8c" stroke-width="4" stroke-linejoin="round"/>\n'
                         f'<text x="75" y="130" font-family="{FONT}" font-size="13" fill="#8a8b8c" '
                         f'text-anchor="middle">豆図なし</text>\n')


ART.update({
    # The as-built wizards' pages: the transfer choices, the file-book tiles (no
    # drawing, chosen, already sent), the document icon, the list rows' round mark
    # and the finish page's picture.
    "TRANSFER_DATA_N": transfer_card(icon_data(160, 110), False),
    "TRANSFER_DATA_S": transfer_card(icon_data(160, 110), True),
    "TRANSFER_KOKUBAN_N": transfer_card(icon_data_board(160, 110), False),
    "TRANSFER_KOKUBAN_S": transfer_card(icon_data_board(160, 110), True),
    "FILEBOOK_NOMAMEZU": structure_drawing(),
    "FILEBOOK_SELECTED": svg(210, 210, f'<rect x="2.5" y="2.5" width="205" height="205" rx="12" fill="#4a4b4c" '
                                       f'stroke="{ACCENT}" stroke-width="5"/>\n'),
    "FILEBOOK_REGISTED": svg(210, 210, f'<rect x="0" y="0" width="210" height="210" rx="12" fill="#000000" '
                                       f'opacity="0.55"/>\n'
                                       f'<rect x="35" y="80" width="140" height="36" rx="18" fill="{ACCENT}"/>\n'
                                       f'<text x="105" y="105" font-family="{FONT}" font-size="18" fill="{WINDOW}" '
                                       f'text-anchor="middle">登録済み</text>\n'),
    "FILEBOOK_ICON": svg(32, 32, f'<path d="M6,3 h14 l6,6 v20 h-20 z" fill="none" stroke="{WHITE}" stroke-width="2"/>\n'
                                 f'<path d="M10,14 h12 M10,19 h12 M10,24 h8" stroke="{ACCENT}" stroke-width="2"/>\n'),
    "USERINFO_RADIO_ON": radio(False),
    "DEKIGATA_FINISHED_PICTURE": tablet_download(),
})



def app_tag(label, fill, w):
    return svg(w, 28, f'<rect x="0" y="0" width="{w}" height="28" rx="6" fill="{fill}"/>\n'
                      f'<text x="{w / 2}" y="19" font-family="{FONT}" font-size="14" fill="{WHITE}" '
                      f'text-anchor="middle">{label}</text>\n')


def sort_card(icon, selected):
    """A 300 x 340 picture of the sorting-kind page; the page writes its texts below the icon."""
    stroke = ACCENT if selected else GREY
    width = 5 if selected else 2
    return svg(300, 340, f'<rect x="{width / 2}" y="{width / 2}" width="{300 - width}" height="{340 - width}" '
                         f'rx="18" fill="#343536" stroke="{stroke}" stroke-width="{width}"/>\n{icon}')


def icon_sort_board(cx, cy):
    return (f'<rect x="{cx - 70}" y="{cy - 50}" width="140" height="100" rx="6" fill="#1d5a3a" '
            f'stroke="{WHITE}" stroke-width="4"/>\n'
            f'<path d="M{cx - 50},{cy - 20} h100 M{cx - 50},{cy} h100 M{cx - 50},{cy + 20} h60" '
            f'stroke="{WHITE}" stroke-width="4"/>\n')


def icon_sort_tree(cx, cy):
    body = f'<rect x="{cx - 20}" y="{cy - 60}" width="40" height="28" rx="4" fill="{ACCENT}"/>\n'
    body += f'<path d="M{cx},{cy - 32} v16 M{cx - 60},{cy - 16} h120 M{cx - 60},{cy - 16} v16 M{cx},{cy - 16} v16 ' \
            f'M{cx + 60},{cy - 16} v16" stroke="{WHITE}" stroke-width="3" fill="none"/>\n'
    for x in (cx - 60, cx, cx + 60):
        body += f'<rect x="{x - 20}" y="{cy}" width="40" height="28" rx="4" fill="{WHITE}"/>\n'
        body += f'<path d="M{x - 10},{cy + 40} h20 M{x - 10},{cy + 50} h20" stroke="{WHITE}" stroke-width="3"/>\n'
    return body


ART.update({
    # The album creation wizard's pages: the construction list's app icons
    # and the two pictures of the sorting-kind page.
    "KOUJI_ICON_NORMAL": app_tag("黒板", "#1d5a3a", 48),
    "KOUJI_ICON_DEKIGATA": app_tag("出来形", "#2a5fa0", 62),
    "ARK_KOKUBAN_N": sort_card(icon_sort_board(150, 110), False),
    "ARK_KOKUBAN_S": sort_card(icon_sort_board(150, 110), True),
    "ARK_ORGANIZE_N": sort_card(icon_sort_tree(150, 110), False),
    "ARK_ORGANIZE_S": sort_card(icon_sort_tree(150, 110), True),
})


def icon_albums(boxed, selected):
    """A 200 x 150 picture of the blackboard-type page: albums alone, or albums in a box."""
    ink = WINDOW if selected else WHITE
    body = ""
    if boxed:
        body += f'<rect x="20" y="30" width="160" height="110" rx="8" fill="none" stroke="{ink}" stroke-width="4"/>\n' \
                f'<path d="M20,30 l20,-20 h120 l20,20" fill="none" stroke="{ink}" stroke-width="4"/>\n'
    top = 55 if boxed else 30
    height = 70 if boxed else 100
    for i, x in enumerate((48, 86, 124)):
        fill = ("#1d5a3a", "#2a5fa0", "#a03a2a")[i]
        body += f'<rect x="{x}" y="{top}" width="30" height="{height}" rx="3" fill="{fill}" stroke="{ink}" ' \
                f'stroke-width="2"/>\n<path d="M{x + 6},{top + 14} h18" stroke="{WHITE}" stroke-width="3"/>\n'
    return svg(200, 150, body)


ART.update({
    # The blackboard-type page: albums only, or albums sorted into boxes.
    "NOT_USE_BOX_N": icon_albums(False, False),
    "NOT_USE_BOX_S": icon_albums(False, True),
    "USE_BOX_N": icon_albums(True, False),
    "USE_BOX_S": icon_albums(True, True),
})


def level_card(label, selected, w=200, h=270, change=False):
    """A picture of the registration-type pages: albums under the level that names them."""
    stroke = ACCENT if selected else GREY
    width = 5 if selected else 2
    body = (f'<rect x="{width / 2}" y="{width / 2}" width="{w - width}" height="{h - width}" rx="16" '
            f'fill="#343536" stroke="{stroke}" stroke-width="{width}"/>\n')
    cx = w / 2
    if change:
        body += (f'<path d="M{cx - 40},90 a40,40 0 1 1 10,40" fill="none" stroke="{WHITE}" stroke-width="6"/>\n'
                 f'<path d="M{cx - 52},80 l12,14 l12,-14" fill="none" stroke="{WHITE}" stroke-width="6"/>\n')
    else:
        body += (f'<rect x="{cx - 60}" y="30" width="120" height="34" rx="17" fill="{ACCENT}"/>\n'
                 f'<text x="{cx}" y="53" font-family="{FONT}" font-size="17" fill="{WINDOW}" '
                 f'text-anchor="middle">{label}</text>\n'
                 f'<path d="M{cx},64 v16 M{cx - 50},80 h100 M{cx - 50},80 v12 M{cx},80 v12 M{cx + 50},80 v12" '
                 f'stroke="{WHITE}" stroke-width="3" fill="none"/>\n')
        for i, x in enumerate((cx - 50, cx, cx + 50)):
            fill = ("#1d5a3a", "#2a5fa0", "#a03a2a")[i]
            body += f'<rect x="{x - 16}" y="92" width="32" height="70" rx="3" fill="{fill}" stroke="{WHITE}" ' \
                    f'stroke-width="2"/>\n'
    return svg(w, h, body)


LEVELS = {"KUBUN": "写真区分", "KOUSHU": "工種", "SHUBETU": "種別", "SAIBETU": "細別", "DAIBUNRUI": "大分類",
          "SHUMOKU": "工事種目", "SEKOU": "施行状況", "SHOUSAI": "詳細"}
for key, label in LEVELS.items():
    prefix = "EIZEN" if key in ("SHUMOKU", "SEKOU", "SHOUSAI") else "CALS"
    for ending, selected in (("_N", False), ("_S", True)):
        ART[f"{prefix}_ALBUM_{key}{ending}"] = level_card(label, selected)
        ART[f"{prefix}2_ALBUM_{key}{ending}"] = level_card(label, selected, 260, 220)
for name in ("CALS_CHANGE_ALBUM", "EIZEN_CHANGE_ALBUM", "KENTIKU_CHANGE_ALBUM"):
    for ending, selected in (("_N", False), ("_S", True)):
        ART[name + ending] = level_card("", selected, 260, 220, change=True)


def node_icon(kind):
    """A 32 x 32 node icon of the album preview."""
    if kind == "KOUJI":
        body = f'<path d="M4,28 h24 v-14 l-12,-9 l-12,9 z" fill="{ACCENT}"/>\n'
    elif kind == "BOOKSHELF":
        body = (f'<rect x="3" y="4" width="26" height="24" fill="none" stroke="{WHITE}" stroke-width="2"/>\n'
                f'<path d="M3,16 h26" stroke="{WHITE}" stroke-width="2"/>\n'
                f'<rect x="7" y="7" width="4" height="8" fill="#2a5fa0"/><rect x="13" y="7" width="4" height="8" '
                f'fill="#1d5a3a"/><rect x="7" y="19" width="4" height="8" fill="#a03a2a"/>\n')
    elif kind == "DIVIDER":
        body = (f'<rect x="6" y="4" width="20" height="24" rx="2" fill="#8a8b8c"/>\n'
                f'<rect x="22" y="8" width="7" height="8" rx="1" fill="{ACCENT}"/>\n')
    elif kind == "BOX":
        body = (f'<rect x="4" y="10" width="24" height="18" rx="2" fill="#b08040"/>\n'
                f'<path d="M4,10 l4,-5 h16 l4,5" fill="#c89858"/>\n')
    else:
        body = (f'<rect x="8" y="3" width="17" height="26" rx="2" fill="#2a5fa0" stroke="{WHITE}" stroke-width="1.5"/>\n'
                f'<path d="M12,10 h9" stroke="{WHITE}" stroke-width="2"/>\n')
    return svg(32, 32, body)


for kind in ("KOUJI", "BOOKSHELF", "DIVIDER", "BOX", "ALBUM"):
    ART[f"ALBUM_REGIST_{kind}"] = node_icon(kind)
for name, label, fill in (("ART_KUBUN", "写真区分", "#2a5fa0"), ("ART_KOUSHU", "工種", "#1d7a4a"),
                          ("ART_SHUBETU", "種別", "#8a5a20"), ("ART_SAIBETU", "細別", "#7a2a5a"),
                          ("ART_DAIBUNRUI", "大分類", "#3a3a8a"), ("ART_E_KOUSHU", "工事種目", "#2a5fa0"),
                          ("ART_E_SEKOU", "施行状況", "#1d7a4a"), ("ART_E_SHOUSAI", "詳細", "#8a5a20")):
    ART[name] = level_label(label, fill)
ART["BTN_INC_TREE_N"] = button(160, 40, GREY, WHITE, "階層を増やす", size=16)
ART["BTN_INC_TREE_D"] = button(160, 40, GREY, WHITE, "階層を増やす", size=16, disabled=True)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    os.makedirs(os.path.join(root, "art"), exist_ok=True)
    for name, text in ART.items():
        with open(os.path.join(root, "art", name + ".svg"), "w", encoding="utf-8") as f:
            f.write(text)
    with open(os.path.join(root, "art.qrc"), "w", encoding="utf-8") as f:
        f.write('<RCC>\n  <qresource prefix="/">\n')
        # Every SVG of the folder, those drawn by hand included.
        for name in sorted(n for n in os.listdir(os.path.join(root, "art")) if n.endswith(".svg")):
            f.write(f'    <file>art/{name}</file>\n')
        f.write('  </qresource>\n</RCC>\n')


if __name__ == "__main__":
    main()
