"""Levels 61-80: walls come in closer (1.5 world units)."""
from .kit import *  # noqa: F401,F403

WALLS = 1.5


def levels(L):
    # 61 pizza slice: the slice with its crust
    w = [(500, 800), (290, 340), (500, 290), (710, 340)]
    L("pizza", "Pizza slice", w,
      bg=sky_props(1) + [shadow(500, 850, 200)],
      back=[],
      part=[path("M500,800 L290,340 Q500,250 710,340 Z", fill=SUN),
            path("M300,362 Q500,280 700,362", stroke=BROWN, sw=34), path("M300,362 Q500,280 700,362", sw=6, op=0.4),
            circle(450, 450, 34, fill=CORAL), circle(560, 520, 30, fill=CORAL), circle(500, 640, 24, fill=CORAL),
            circle(600, 420, 10, fill=TEAL, stroke="none"), circle(420, 560, 10, fill=TEAL, stroke="none")],
      front=[path("M500,800 q-10,40 -30,60", stroke=SUN, sw=10),
             # The rest of the pizza on its board: the gap is the slice.
             path("M820,700 L720,560 Q800,520 880,560 Z", fill=SUN), path("M728,566 Q800,530 872,566", stroke=BROWN, sw=18),
             circle(800, 620, 14, fill=CORAL), circle(150, 800, 12, fill=TEAL, stroke="none"), circle(190, 830, 9, fill=CORAL, stroke="none")],
      icon=(760, 220), walls=WALLS)

    # 62 birdhouse: the house round the bird's door
    w = [(350, 760), (350, 420), (500, 280), (650, 420), (650, 760)]
    L("birdhouse", "Birdhouse", w,
      bg=sky_props(0) + [rect(480, 760, 40, 160, fill=BROWN), grass(440, 920), grass(560, 915)],
      back=[],
      part=[polygon(w, fill=SKY), path("M330,440 L500,260 L670,440", stroke=CORAL, sw=30), path("M330,440 L500,260 L670,440", sw=6)],
      front=[circle(500, 540, 60, fill=INK), rect(470, 640, 60, 14, fill=BROWN, rx=7),
             circle(700, 640, 40, fill=CORAL), circle(728, 628, 7, fill=INK, stroke="none"),
             path("M738,640 l22,6 l-22,8 z", fill=SUN, sw=5), path("M680,670 q-20,30 -46,28", sw=6)],
      icon=(500, 150), walls=WALLS)

    # 63 magnet: the horseshoe magnet, lying on its side, pulling paper clips
    turn = -90
    upright = [(340, 300), (340, 560), (420, 680), (580, 680), (660, 560), (660, 300)]
    w = turn_points(upright, turn)
    L("magnet", "Magnet", w,
      bg=sky_props(4) + [path("M120,300 h40 v40 h-40 z M130,640 h40 v40 h-40 z", fill=GREY)],
      back=[],
      part=turned(tube(smooth_d(upright, tension=0.9), CORAL, 80)
                  + [path(smooth_d(upright, tension=0.9), stroke=WHITE, sw=10, op=0.5)], turn),
      front=turned([rect(290, 230, 100, 80, fill=GREY, rx=6), rect(610, 230, 100, 80, fill=GREY, rx=6)], turn)
      + [path("M220,330 l-40,-10 M220,370 l-46,6 M220,650 l-40,-10 M220,690 l-46,6", stroke=SUN, sw=8)],
      icon=(500, 140), walls=WALLS)

    # 64 lemon: the fruit beside its slice
    tilt = 28
    w0 = [(220, 500), (330, 380), (520, 360), (680, 440), (640, 580), (420, 620)]
    w = turn_points(w0, tilt, 470, 500)
    L("lemon", "Lemon", w,
      bg=sky_props(2) + [shadow(470, 700, 260)],
      back=[ellipse(700, 700, 110, 34, fill=SUN), ellipse(700, 690, 90, 22, fill="#FFE9A0", sw=5)],
      part=turned([path(smooth_d(w0, closed=True), fill=SUN), path("M300,440 Q360,400 420,396", stroke=WHITE, sw=12, op=0.8)], tilt, 470, 500),
      front=turned([path("M170,490 Q200,470 230,496", sw=8), path("M520,360 Q560,300 620,300 Q600,350 520,360 Z", fill=TEAL)], tilt, 470, 500),
      icon=(450, 200), walls=WALLS)

    # 65 moustache: the curls under the nose
    w = [(200, 520), (320, 600), (500, 520), (680, 600), (800, 520)]
    L("moustache", "Moustache", w,
      bg=sky_props(3),
      back=[circle(500, 500, 300, fill=SKIN), *eyes(500, 380, 160, 22), ellipse(500, 470, 46, 56, fill=ROSE),
            path("M420,680 Q500,720 580,680", sw=8)],
      part=[path("M500,520 Q430,470 340,520 Q280,560 230,500 Q220,580 320,610 Q430,620 500,560 "
                 "Q570,620 680,610 Q780,580 770,500 Q720,560 660,520 Q570,470 500,520 Z", fill=BROWN)],
      front=[],
      icon=(500, 140), walls=WALLS)

    # 66 jack-in-the-box: the spring under the clown (bounces)
    w = [(500, 740), (380, 680), (620, 620), (380, 560), (620, 500), (380, 440), (500, 380)]
    L("jackbox", "Jack's spring", w,
      bg=sky_props(5) + [shadow(500, 900, 260)],
      back=[],
      part=tube(smooth_d(w), GREY, 14),
      front=[rect(320, 740, 360, 150, fill=CORAL, rx=12), star(500, 815, 40, fill=SUN),
             path("M320,740 L250,600 L270,590 L330,730", fill=TEAL),
             circle(500, 320, 72, fill=SKIN), *face(500, 305, 40, 10, 34),
             path("M440,260 L500,150 L560,260 Z", fill=TEAL), circle(500, 145, 18, fill=SUN),
             circle(500, 340, 14, fill=CORAL, stroke="none")],
      icon=(760, 240), anim=("bounce", (240, 120, 760, 900)), walls=WALLS)

    # 67 horseshoe: the shoe over the nails
    w = [(330, 770), (290, 560), (330, 380), (500, 300), (670, 380), (710, 560), (670, 770)]
    L("horseshoe", "Horseshoe", w,
      bg=sky_props(0) + [shadow(500, 860, 260)],
      back=[],
      part=tube(smooth_d(w), GREY, 70),
      # The nails stay in the picture: their arc shows where the shoe goes.
      front=[*[circle(x, y, 10, fill=INK, stroke="none") for x, y in
               [(312, 640), (322, 470), (400, 352), (600, 352), (678, 470), (688, 640)]],
             sparkle(500, 560, 30), sparkle(420, 660, 16, WHITE), sparkle(600, 680, 20)],
      icon=(500, 160), walls=WALLS)

    # 68 coat hanger: the hook and the bar
    w = [(410, 300), (500, 210), (590, 300), (500, 400), (220, 620), (780, 620)]
    L("hanger", "Coat hanger", w,
      bg=sky_props(3) + [path("M100,160 H900", sw=16, stroke=BROWN)],
      back=[path("M300,620 L280,880 H720 L700,620 Z", fill=TEAL), path("M440,620 L500,720 L560,620", fill=WHITE)],
      part=[path(smooth_d(w[:4]), sw=16, stroke=INK), path("M500,400 L220,620 H780 Z", sw=16)],
      front=[],
      icon=(780, 300), walls=WALLS)

    # 69 tooth: the tooth round the smile
    w = [(360, 330), (500, 290), (640, 330), (630, 560), (580, 740), (500, 600), (420, 740), (370, 560)]
    L("tooth", "Tooth", w,
      bg=sky_props(4) + [rect(760, 540, 40, 300, fill=TEAL, rx=14, rot=20), rect(730, 450, 70, 110, fill=WHITE, rx=14, rot=20)],
      back=[],
      part=[path(smooth_d(w, closed=True, tension=0.7), fill=WHITE), path("M410,360 Q440,340 480,340", stroke=SKY, sw=12)],
      front=[*eyes(500, 440, 70, 16), smile(500, 490, 50, 7), *cheeks(500, 490, 150)],
      icon=(500, 150), walls=WALLS)

    # 70 stop sign: the eight sides round the word bar (pulses)
    w = [(400, 230), (600, 230), (740, 370), (740, 570), (600, 710), (400, 710), (260, 570), (260, 370)]
    L("stopsign", "Stop sign", w,
      bg=sky_props(1) + [rect(480, 710, 40, 200, fill=GREY, rx=8), shadow(500, 910, 120, 16)],
      back=[],
      part=[polygon(w, fill=CORAL), polygon([(410, 254), (590, 254), (716, 380), (716, 560), (590, 686), (410, 686),
                                            (284, 560), (284, 380)], fill="none", stroke=WHITE, sw=10)],
      front=[rect(330, 430, 340, 80, fill=WHITE, rx=20)],
      icon=(780, 160), anim=("pulse", (230, 200, 770, 740)), walls=WALLS)

    # 71 chair: the back, seat and front leg
    w = [(380, 250), (380, 560), (650, 560), (650, 820)]
    L("chair", "Chair", w,
      bg=sky_props(2) + [shadow(510, 830, 220, 16), rect(720, 640, 120, 180, fill=TEAL, rx=12),
                         path("M780,640 Q760,540 800,480 M780,640 Q830,560 860,540", stroke=TEAL, sw=12)],
      back=[rect(370, 560, 22, 260, fill=BROWN, rx=8)],
      part=tube(lines_d(w), BROWN, 24) + [rect(370, 545, 290, 36, fill=BROWN, rx=12)],
      front=[circle(520, 510, 40, fill=CORAL)],
      icon=(380, 150), walls=WALLS)

    # 72 speech bubble: the bubble round the dots
    w = [(260, 290), (740, 290), (740, 570), (480, 570), (340, 700), (370, 570), (260, 570)]
    L("speech", "Speech bubble", w,
      bg=sky_props(0) + [circle(250, 820, 70, fill=SKIN), *face(250, 810, 30, 8, 24)],
      back=[],
      part=[polygon(w, fill=WHITE)],
      front=[circle(400, 430, 30, fill=CORAL), circle(500, 430, 30, fill=SUN), circle(600, 430, 30, fill=TEAL)],
      icon=(800, 190), walls=WALLS)

    # 73 egg: the egg in its nest (wobbles)
    w = [(500, 250), (640, 330), (690, 500), (610, 680), (390, 680), (310, 500), (360, 330)]
    L("egg", "Egg", w,
      bg=night_props(1) + [shadow(500, 870, 260)],
      back=[],
      part=[path(smooth_d(w, closed=True), fill="#FFF9F0"), path("M430,520 l30,-30 l30,30 l30,-30 l30,30", sw=6, op=0.5),
            path("M400,380 Q420,330 460,310", stroke=WHITE, sw=14)],
      front=[path("M240,660 Q500,900 760,660 Q700,760 500,780 Q300,760 240,660 Z", fill=BROWN),
             path("M270,690 Q500,840 730,690 M300,730 L360,700 M640,710 L700,730", stroke=SUN, sw=8)],
      icon=(780, 300), anim=("wobble", (230, 220, 770, 820)), walls=WALLS)

    # 74 magic top hat: the hat the rabbit peeks from (bounces)
    w = [(240, 690), (380, 670), (380, 380), (620, 380), (620, 670), (760, 690)]
    L("tophat", "Top hat", w,
      bg=sky_props(5) + [shadow(500, 800, 300)],
      back=[ellipse(440, 320, 26, 80, fill=WHITE, rot=-10), ellipse(560, 320, 26, 80, fill=WHITE, rot=10),
            ellipse(440, 330, 10, 50, fill=ROSE, stroke="none", rot=-10), circle(500, 400, 70, fill=WHITE),
            *eyes(500, 390, 40, 10)],
      part=[path("M380,670 V380 H620 V670 Z", fill=INK), rect(380, 600, 240, 40, fill=CORAL, sw=6),
            path("M240,690 Q500,640 760,690 Q500,740 240,690 Z", fill=INK)],
      front=[path("M700,560 L800,460", sw=16), path("M790,470 l26,-26", stroke=WHITE, sw=16),
             sparkle(830, 420, 24), sparkle(760, 380, 14)],
      icon=(500, 170), anim=("bounce", (200, 220, 860, 760)), walls=WALLS)

    # 75 envelope: the flap over the letter
    w = [(250, 380), (500, 580), (750, 380)]
    L("envelope", "Envelope flap", w,
      bg=sky_props(1) + [path("M760,250 q20,-30 50,-10 q20,30 -50,60 q-70,-30 -50,-60 q30,-20 50,10 z", fill=CORAL)],
      back=[rect(250, 380, 500, 330, fill=SKIN, rx=10), path("M250,710 L450,540 M750,710 L550,540", sw=6, op=0.6)],
      part=[polygon(w, fill=ROSE), circle(500, 560, 30, fill=CORAL)],
      front=[],
      icon=(500, 230), walls=WALLS)

    # 76 tennis racket: the frame on its handle
    w = [(500, 860), (500, 640), (380, 560), (350, 390), (500, 260), (650, 390), (620, 560)]
    L("racket", "Tennis racket", w,
      bg=sky_props(2) + [circle(760, 740, 56, fill="#D8F25A"), path("M712,712 Q760,760 806,712", sw=6)],
      back=[path("M410,420 H590 M390,480 H610 M420,540 H580 M450,320 V590 M500,300 V610 M550,320 V590", sw=4, stroke=MUTED)],
      part=tube(smooth_d(w[1:] + [w[1]], closed=False), TEAL, 26) + tube("M500,640 L500,700", TEAL, 26),
      front=[rect(476, 700, 48, 170, fill=BROWN, rx=14)],
      icon=(250, 200), walls=WALLS)

    # 77 ghost: the sheet with the wavy hem
    w = [(340, 720), (340, 420), (500, 260), (660, 420), (660, 720), (580, 660), (500, 740), (420, 660)]
    L("ghost", "Ghost", w,
      bg=night_props(0) + [circle(820, 200, 60, fill=SUN)],
      back=[],
      part=[path("M340,720 L340,420 Q340,260 500,260 Q660,260 660,420 L660,720 L580,660 L500,740 L420,660 Z", fill=WHITE)],
      front=[ellipse(450, 430, 20, 30, fill=INK, stroke="none"), ellipse(550, 430, 20, 30, fill=INK, stroke="none"),
             ellipse(500, 520, 26, 34, fill=INK, stroke="none"), *cheeks(500, 480, 180)],
      icon=(250, 230), anim=("float", (320, 240, 680, 760)), walls=WALLS)

    # 78 paper plane: nose, wing tip, fold (floats)
    w = [(220, 470), (790, 300), (560, 720), (470, 540)]
    L("paperplane", "Paper plane", w,
      bg=sky_props(3) + [path("M120,620 Q200,560 180,500 M90,700 Q170,660 150,600", sw=6, op=0.4, extra='stroke-dasharray="20 20"')],
      back=[],
      part=[polygon([(220, 470), (790, 300), (470, 540)], fill=WHITE), polygon([(470, 540), (790, 300), (560, 720)], fill=SKY),
            path("M470,540 L520,620", sw=6)],
      front=[],
      icon=(760, 560), anim=("float", (200, 280, 810, 740)), walls=WALLS)

    # 79 cupcake: the frosting on the cake
    w = [(290, 540), (340, 430), (440, 400), (500, 290), (560, 400), (660, 430), (710, 540)]
    L("cupcake", "Cupcake", w,
      bg=sky_props(4) + [shadow(500, 830, 220)],
      back=[circle(500, 270, 30, fill=CORAL), path("M500,240 Q520,200 550,190", sw=6)],
      part=[path(smooth_d(w) + " Z", fill=ROSE), path("M380,480 Q420,460 450,480 M540,470 Q580,450 620,480", sw=6, op=0.5),
            *[rect(x, y, 10, 26, fill=c, stroke="none", rot=r) for x, y, c, r in
              [(400, 450, SUN, 30), (470, 380, TEAL, -20), (560, 420, SUN, 60), (620, 480, TEAL, 10), (340, 500, CORAL, -40)]]],
      front=[path("M290,540 L350,820 H650 L710,540 Z", fill=TEAL),
             path("M360,560 L400,810 M450,560 L470,810 M550,560 L530,810 M640,560 L600,810", sw=6, op=0.4)],
      icon=(780, 260), walls=WALLS)

    # 80 message in a bottle
    w = [(410, 800), (390, 480), (445, 380), (445, 250), (555, 250), (555, 380), (610, 480), (590, 800)]
    L("bottle", "Bottle", w,
      bg=sky_props(2) + [path("M40,860 q60,-30 120,0 t120,0 t120,0 t120,0 t120,0 t120,0 t120,0 t120,0", stroke=SKY, sw=14)],
      back=[rect(440, 520, 120, 200, fill=SKIN, rx=10, rot=-8), path("M460,570 H540 M460,610 H530 M460,650 H520", sw=5, op=0.6, extra='transform="rotate(-8 500 620)"')],
      part=[path(smooth_d(w, tension=0.5) + " Z", fill=TEAL, op=0.35), path(smooth_d(w, tension=0.5) + " Z"),
            path("M430,520 Q430,640 440,760", stroke=WHITE, sw=14, op=0.8)],
      front=[rect(440, 200, 120, 60, fill=BROWN, rx=10)],
      icon=(750, 250), walls=WALLS)
