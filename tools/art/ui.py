"""Shared interface pieces: round buttons and their icons, dialog frames, hints, title art."""

import math

from common import *  # noqa: F401,F403

# ------------------------------------------------------------------ icons (in a 100 x 100 box)


def stroke_icon(d, w=11):
    """A line icon: a white stroke over a wider outline stroke."""
    return (f'<path d="{d}" fill="none" stroke="{OL}" stroke-width="{w + 9}" stroke-linecap="round" '
            f'stroke-linejoin="round"/>'
            f'<path d="{d}" fill="none" stroke="{WHITE}" stroke-width="{w}" stroke-linecap="round" '
            f'stroke-linejoin="round"/>')


def solid_icon(d, fill=WHITE, sw=5):
    return path(d, fill, sw)


def icon_play():
    return solid_icon("M36 24 Q30 21 30 28 L30 72 Q30 79 36 76 L74 54 Q80 50 74 46 Z")


def icon_home():
    return (solid_icon("M50 16 L86 46 Q90 50 84 50 L78 50 L78 80 Q78 84 74 84 L26 84 Q22 84 22 80 "
                       "L22 50 L16 50 Q10 50 14 46 Z")
            + path("M42 84 L42 64 Q42 60 46 60 L54 60 Q58 60 58 64 L58 84", "#ffb0c8", 5))


def icon_replay():
    return (stroke_icon("M74 58 A25 25 0 1 1 66 30")
            + solid_icon("M60 14 L80 30 L56 40 Z", sw=5))


def icon_star():
    return solid_icon(rounded_star(50, 53, 40, 18), "#fff3b0", 5)


def icon_next():
    return solid_icon("M18 42 L52 42 L52 24 Q52 18 57 22 L86 46 Q90 50 86 54 L57 78 Q52 82 52 76 "
                      "L52 58 L18 58 Q14 58 14 54 L14 46 Q14 42 18 42 Z")


def icon_back():
    return solid_icon("M82 42 L48 42 L48 24 Q48 18 43 22 L14 46 Q10 50 14 54 L43 78 Q48 82 48 76 "
                      "L48 58 L82 58 Q86 58 86 54 L86 46 Q86 42 82 42 Z")


def icon_pause():
    return rect(26, 22, 18, 56, 7, WHITE, 5) + rect(56, 22, 18, 56, 7, WHITE, 5)


def icon_close():
    return stroke_icon("M28 28 L72 72 M72 28 L28 72", 13)


def icon_arrow(right=True):
    d = "M36 18 L70 50 L36 82" if right else "M64 18 L30 50 L64 82"
    return stroke_icon(d, 15)


def speaker():
    return solid_icon("M14 40 Q14 36 18 36 L32 36 L52 18 Q56 15 56 20 L56 80 Q56 85 52 82 L32 64 "
                      "L18 64 Q14 64 14 60 Z")


def icon_sound(on=True):
    if on:
        return speaker() + stroke_icon("M68 36 Q76 50 68 64 M78 26 Q92 50 78 74", 8)
    return speaker() + stroke_icon("M68 38 L88 62 M88 38 L68 62", 9)


def note():
    return (solid_icon("M40 24 L80 14 L80 66 A12 10 0 1 1 72 57 L72 30 L48 36 L48 74 A12 10 0 1 1 40 65 Z"))


def icon_music(on=True):
    if on:
        return g(note(), -6, 4)
    return g(note(), -6, 4) + stroke_icon("M18 18 L86 86", 9)


def icon_more_games():
    cols = ["#ffcc33", "#ff6f9a", "#5cc85a", "#4fb3f0"]
    out = []
    for i, (x, y) in enumerate([(18, 18), (54, 18), (18, 54), (54, 54)]):
        out.append(rect(x, y, 28, 28, 8, cols[i], 5))
        out.append(circle(x + 14, y + 14, 5, WHITE, op=0.8))
    return "".join(out)


def icon_shield():
    return (solid_icon("M50 12 L82 24 Q84 25 84 28 L84 48 Q84 74 50 90 Q16 74 16 48 L16 28 Q16 25 18 24 Z")
            + stroke_icon("M34 50 L46 62 L66 38", 8).replace(WHITE, "#3fc5b5"))


def icon_consent():
    # a grown-up and a child holding hands
    return (circle(36, 24, 12, WHITE, 5)
            + path("M20 56 Q20 40 36 40 Q52 40 52 56 L52 88 L20 88 Z", WHITE, 5)
            + circle(70, 46, 9, "#ffe38a", 5)
            + path("M58 72 Q58 60 70 60 Q82 60 82 72 L82 88 L58 88 Z", "#ffe38a", 5)
            + line(52, 66, 60, 70, OL, 5))


def icon_access(on):
    # one big switch pressed by a finger tip: play with one key, a switch or one tap; the
    # switch lights up while access mode is on
    top = "#ffe38a" if on else "#dfe6ee"
    out = (rect(14, 64, 72, 22, 10, WHITE, 5)
           + path("M24 66 Q24 40 50 40 Q76 40 76 66 Z", top, 5)
           + path("M44 8 Q44 2 50 2 Q56 2 56 8 L56 34 L44 34 Z", "#ffd8b8", 4))
    if on:
        out += stroke_icon("M32 20 L24 14 M68 20 L76 14", 5)
    return out


def icon_tick():
    return stroke_icon("M24 52 L42 70 L76 30", 14)


def icon_heart():
    return solid_icon(heart_path(50, 52, 36), "#ffd0dc", 5)


def icon_maker():
    # a chef's hat with a heart on its band: "the people who cook up this game" (not a house,
    # which is the home button's)
    return (circle(30, 44, 16, WHITE, 5) + circle(70, 44, 16, WHITE, 5) + circle(50, 32, 20, WHITE, 5)
            + rect(29, 44, 42, 20, 4, WHITE, 0)
            + rect(26, 60, 48, 24, 6, WHITE, 5)
            + path(heart_path(50, 72, 8), "#ff6f9a", 3))


def icon_people():
    return (circle(32, 34, 12, WHITE, 5) + path("M14 78 Q14 54 32 54 Q50 54 50 78 Z", WHITE, 5)
            + circle(68, 34, 12, "#fff3b0", 5) + path("M50 78 Q50 54 68 54 Q86 54 86 78 Z", "#fff3b0", 5)
            + path(heart_path(50, 18, 9), "#ff6f9a", 3))


def icon_mixer():
    return (stroke_icon("M30 32 Q30 12 50 12 L64 12 Q80 12 80 28 L80 32", 8)
            + rect(14, 30, 72, 30, 15, WHITE, 5) + circle(70, 38, 5, "#ff6f9a", 3)
            + rect(37, 58, 8, 12, 3, "#dfe6ee", 4) + rect(55, 58, 8, 12, 3, "#dfe6ee", 4)
            + stroke_icon("M41 68 Q26 82 41 94 Q56 82 41 68 M41 68 L41 94 M59 68 Q44 82 59 94 Q74 82 59 68 M59 68 L59 94", 4))


def icon_exit():
    return (rect(20, 14, 42, 74, 6, "#ffd9a0", 5) + circle(52, 54, 4, OL)
            + stroke_icon("M60 50 L86 50 M76 38 L88 50 L76 62", 8))


ICONS = {
    "play": icon_play, "home": icon_home, "replay": icon_replay, "rate": icon_star,
    "next": icon_next, "back": icon_back, "pause": icon_pause, "close": icon_close,
    "arrow_left": lambda: icon_arrow(False), "arrow_right": lambda: icon_arrow(True),
    "sound_on": lambda: icon_sound(True), "sound_off": lambda: icon_sound(False),
    "music_on": lambda: icon_music(True), "music_off": lambda: icon_music(False),
    "more_games": icon_more_games, "privacy": icon_shield, "consent": icon_consent,
    "yes": icon_tick, "no": icon_close, "maker": icon_maker, "social_heart": icon_heart,
    "social_people": icon_people, "mixer": icon_mixer, "exit": icon_exit,
    "access_on": lambda: icon_access(True), "access_off": lambda: icon_access(False),
}

# ------------------------------------------------------------------ buttons


def button_body(S, colours, icon, icon_scale=0.6):
    fill, shadow, hi = colours
    c = S / 2
    R = S / 2 - 4
    out = [circle(c, c + 2, R - 1, shadow, 5),
           circle(c, c - 3, R - 9, fill),
           ellipse(c - R * 0.28, c - R * 0.5, R * 0.34, R * 0.15, hi, op=0.9, rot=-25),
           circle(c + R * 0.42, c - R * 0.42, R * 0.07, WHITE, op=0.9)]
    k = S * icon_scale / 100
    out.append(g(icon, c - 50 * k, c - 3 - 50 * k, k))
    return "".join(out)


BUTTONS = [
    # file, colours, what
    ("home", B_BLUE, "home button: a house"),
    ("replay", B_ORANGE, "replay / restart button: a round arrow"),
    ("rate", B_YELLOW, "rate button: a star"),
    ("next", B_GREEN, "next button: a thick arrow to the right"),
    ("back", B_ORANGE, "back button: a thick arrow to the left"),
    ("pause", B_PINK, "pause button: two bars"),
    ("close", B_RED, "close button: a cross"),
    ("arrow_left", B_YELLOW, "left arrow of the card strip"),
    ("arrow_right", B_YELLOW, "right arrow of the card strip"),
    ("sound_on", B_PURPLE, "sound effects on: a speaker with waves"),
    ("sound_off", B_PURPLE, "sound effects off: a speaker with a cross"),
    ("music_on", B_TEAL, "music on: a note"),
    ("music_off", B_TEAL, "music off: a note struck through"),
    ("more_games", B_BLUE, "more games: four coloured tiles"),
    ("privacy", B_TEAL, "privacy policy: a shield with a tick"),
    ("consent", B_PURPLE, "consent (for the parent): a grown-up and a child"),
    ("yes", B_GREEN, "yes: a tick"),
    ("no", B_RED, "no: a cross"),
    ("maker", B_PINK, "the maker's page: a chef's hat with a heart"),
    ("social_heart", B_PINK, "social page one: a heart"),
    ("social_people", B_BLUE, "social page two: two friends"),
    ("exit", B_ORANGE, "leave the game: a door with an arrow"),
    ("access_on", B_GREEN, "access mode on (for the parent): a big switch, lit, pressed by a finger"),
    ("access_off", B_GREEN, "access mode off (for the parent): a big switch, unlit, under a finger"),
]


def play_button(S=260):
    """The big play button: a round watermelon cut in half with a play triangle."""
    c = S / 2
    R = S / 2 - 6
    out = [circle(c, c + 3, R, RIND_DARK, 6),
           circle(c, c - 2, R - 8, RIND),
           circle(c, c - 2, R - 24, RIND_PALE, 4, stroke="#b9dca0"),
           circle(c, c - 2, R - 34, RED),
           ellipse(c - R * 0.3, c - R * 0.42, R * 0.26, R * 0.12, "#ff9db0", op=0.9, rot=-30)]
    for i in range(8):
        a = math.radians(i * 45 + 22)
        rr = R - 52
        out.append(seed_shape(c + rr * math.cos(a), c - 2 + rr * math.sin(a), 1.0, i * 45 + 112))
    k = S * 0.5 / 100
    out.append(g(solid_icon("M36 22 Q29 18 29 26 L29 74 Q29 82 36 78 L78 54 Q84 50 78 46 Z", WHITE, 6),
                 c - 50 * k + 6, c - 2 - 50 * k, k))
    return "".join(out)


def small_button_tile(S, colours):
    fill, shadow, hi = colours
    return (rect(4, 8, S - 8, S - 12, 26, shadow, 5) + rect(10, 8, S - 20, S - 24, 20, fill)
            + rect(22, 16, S * 0.36, 10, 5, hi, op=0.9))


def hand():
    skin, skin_d = "#ffd8b8", "#f2b58f"
    body = [
        rect(46, 174, 96, 40, 12, "#4fb3f0", 6),
        rect(52, 182, 84, 8, 4, "#9ad6fa"),
        rect(48, 86, 94, 100, 36, skin, 6),
        rect(104, 84, 30, 52, 15, skin, 5),
        rect(84, 80, 28, 54, 14, skin, 5),
        rect(56, 10, 34, 118, 17, skin, 6),
        ellipse(50, 132, 17, 30, skin, 6, rot=-32),
        ellipse(73, 28, 8, 10, "#fff3ea", op=0.9),
        path("M66 150 Q90 162 118 150", None, 4, stroke=skin_d),
    ]
    return "".join(body)


def dialog_panel(W=500, H=320):
    return (rect(8, 14, W - 16, H - 20, 40, "#f3b98a", 6)
            + rect(8, 6, W - 16, H - 20, 40, "#fff6e6", 6)
            + rect(26, 24, W - 52, H - 56, 28, None, 4, stroke="#f6d6b4")
            + ellipse(W * 0.25, 40, W * 0.12, 7, WHITE, op=0.9))


def gate_panel(W=560, H=460):
    # a grown-up's panel: calm blue-grey, room at the top for the written sum
    return (rect(8, 14, W - 16, H - 20, 36, "#8fa5c2", 6)
            + rect(8, 6, W - 16, H - 20, 36, "#eef3fa", 6)
            + rect(28, 26, W - 56, 110, 22, WHITE, 4, stroke="#c9d6e8"))


def button_round(S=110):
    return (circle(S / 2, S / 2 + 3, S / 2 - 5, "#7d95b6", 5)
            + circle(S / 2, S / 2 - 2, S / 2 - 12, "#f7faff")
            + ellipse(S / 2 - 12, S / 2 - 22, 16, 7, WHITE, rot=-20))


def make():
    for name, cols, what in BUTTONS:
        write(f"ui/{name}.svg", 120, 120, button_body(120, cols, ICONS[name]()), f"{what}")
    write("ui/play.svg", 260, 260, play_button(), "the big play button: a halved watermelon with a play triangle")
    write("ui/blender_btn.svg", 140, 140, button_body(140, B_PINK, icon_mixer()),
          "blender button: a hand mixer on a pink button")
    write("ui/hand.svg", 190, 220, hand(),
          "pointing hand hint; the fingertip is at about (73, 14) px, i.e. the top middle")
    write("ui/dialog_panel.svg", 500, 320, dialog_panel(), "dialog frame: a rounded cream panel")
    write("ui/gate_panel.svg", 560, 460, gate_panel(),
          "parental gate panel: calm blue-grey, a white strip at the top for the written sum")
    write("ui/button_round.svg", 110, 110, button_round(), "round background for the gate's number buttons")
