"""Levels 41-60."""
from .kit import *  # noqa: F401,F403


def levels(L):
    # 41 desk lamp: the jointed arm from the base to the shade
    w = [(430, 790), (300, 560), (540, 380)]
    L("lamp", "Lamp arm", w,
      bg=sky_props(3) + [shadow(500, 850, 300), rect(150, 822, 700, 30, fill=BROWN, rx=12)],
      back=[ellipse(430, 800, 110, 26, fill=TEAL)],
      part=tube(lines_d(w), MUTED, 18) + [circle(300, 560, 22, fill=SUN)],
      front=[path("M540,380 L690,300 L760,440 Z", fill=CORAL), circle(540, 380, 22, fill=SUN),
             path("M735,455 L820,600 M760,445 L870,560", stroke=SUN, sw=10, op=0.6),
             rect(600, 760, 170, 62, fill=WHITE, rx=8), path("M620,780 H740 M620,800 H700", sw=6)],
      icon=(300, 380))

    # 42 watermelon: the rind under the red half, the slice held at a tilt
    tilt = -24
    w = turn_points([(200, 430), (288, 642), (500, 730), (712, 642), (800, 430)], tilt)
    seeds = [ellipse(x, y, 9, 15, fill=INK, stroke="none") for x, y in
             [(380, 490), (500, 520), (620, 490), (440, 590), (560, 590), (500, 650)]]
    L("watermelon", "Melon rind", w,
      bg=sky_props(2) + [shadow(500, 860, 320)],
      back=turned([path("M240,430 A260,260 0 0 0 760,430 Z", fill=CORAL)] + seeds, tilt),
      part=turned([path("M200,430 A300,300 0 0 0 800,430 L760,430 A260,260 0 0 1 240,430 Z", fill=TEAL),
                   path("M222,440 A278,278 0 0 0 778,440", stroke=WHITE, sw=6, op=0.7)], tilt),
      front=turned([path("M200,430 H800", sw=8)], tilt),
      icon=(500, 200))

    # 43 flag: a swallowtail pennant on its pole
    w = [(380, 240), (730, 240), (610, 340), (730, 440), (380, 440)]
    L("flag", "Pennant", w,
      bg=sky_props(0) + [path("M120,880 Q500,700 880,880 Z", fill=TEAL), grass(700, 830), grass(260, 840)],
      back=[],
      part=[polygon(w, fill=CORAL), path("M440,300 H560 M440,380 H540", stroke=WHITE, sw=10, op=0.8)],
      front=[rect(352, 200, 28, 600, fill=GREY, rx=10), circle(366, 196, 22, fill=SUN)],
      icon=(560, 140))

    # 44 hourglass: the glass between the wooden ends
    w = [(330, 230), (670, 230), (330, 770), (670, 770)]
    L("hourglass", "Hourglass", w,
      bg=sky_props(4),
      back=[path("M420,360 L580,360 L500,470 Z", fill=SUN, stroke="none"),
            path("M380,740 Q500,620 620,740 Z", fill=SUN, stroke="none"),
            path("M500,480 V690", stroke=SUN, sw=8)],
      part=[path("M330,230 L670,230 L520,500 L670,770 L330,770 L480,500 Z", fill=SKY, op=0.55),
            path("M330,230 L670,230 L520,500 L670,770 L330,770 L480,500 Z"),
            path("M380,270 L450,400", stroke=WHITE, sw=12, op=0.8)],
      front=[rect(280, 190, 440, 44, fill=BROWN, rx=16), rect(280, 766, 440, 44, fill=BROWN, rx=16),
             rect(300, 234, 24, 532, fill=BROWN, rx=8), rect(676, 234, 24, 532, fill=BROWN, rx=8)],
      icon=(500, 110))

    # 45 beach bucket: the pail under the spade and the spilled sand
    w = [(330, 430), (380, 780), (620, 780), (670, 430)]
    L("bucket", "Sand bucket", w,
      bg=sky_props(1) + [path("M40,880 Q500,800 960,880 L960,960 L40,960 Z", fill=GROUND, sw=0, stroke="none"),
                         path("M700,810 q30,-40 60,0 q30,-40 60,0", stroke=SKY, sw=10)],
      back=[path("M340,440 Q500,330 660,440", sw=10), path("M250,820 Q330,760 420,830", fill=SUN)],
      part=[polygon(w, fill=CORAL), path("M345,540 L655,540 L648,600 L352,600 Z", fill=TEAL, sw=6)],
      front=[path("M720,300 L600,560", sw=14, stroke=BROWN), path("M560,540 L650,580 L610,680 L540,640 Z", fill=SUN)],
      icon=(500, 240))

    # 46 snake: the body between head and tail
    w = [(180, 560), (330, 440), (490, 560), (640, 680), (800, 560)]
    L("snake", "Snake", w,
      bg=sky_props(0) + [shadow(500, 790, 360), grass(140, 800), grass(880, 780)],
      back=[],
      part=tube(smooth_d(w), TEAL, 64) + [path(smooth_d(w), stroke=SUN, sw=14, extra='stroke-dasharray="24 46"')],
      front=[path("M150,560 Q130,600 110,590", sw=10), ellipse(820, 540, 80, 60, fill=TEAL),
             *eyes(835, 520, 40, 12), path("M895,560 l40,6 l14,-14 M935,566 l12,14", stroke=CORAL, sw=6)],
      icon=(500, 280))

    # 47 shield: the outline round the emblem
    w = [(320, 300), (500, 250), (680, 300), (670, 560), (500, 760), (330, 560)]
    L("shield", "Shield", w,
      bg=sky_props(5) + [path("M300,860 L720,180", sw=22, stroke=GREY), path("M260,800 L340,880", sw=14)],
      back=[],
      part=[path(smooth_d(w + [w[0]][:0], closed=True, tension=0.6), fill=TEAL),
            path("M500,262 V740", stroke=WHITE, sw=30, op=0.5)],
      front=[star(500, 480, 90, fill=SUN), circle(500, 480, 20, fill=CORAL, sw=6)],
      icon=(500, 140))

    # 48 table: the top and legs under the dishes
    w = [(250, 780), (250, 520), (750, 520), (750, 780)]
    L("table", "Table", w,
      bg=sky_props(3) + [shadow(500, 800, 320, 18)],
      back=[rect(330, 390, 110, 130, fill=SKY, rx=20), path("M350,390 Q385,300 420,390", stroke=TEAL, sw=10),
            circle(385, 300, 30, fill=CORAL), ellipse(600, 500, 90, 20, fill=WHITE),
            path("M540,500 Q600,400 660,500 Z", fill=SUN)],
      part=tube(lines_d(w), BROWN, 30) + [rect(230, 505, 540, 34, fill=BROWN, rx=12)],
      front=[],
      icon=(500, 200))

    # 49 sword: the blade above the hilt
    w = [(440, 640), (440, 290), (500, 150), (560, 290), (560, 640)]
    L("sword", "Sword blade", w,
      bg=sky_props(4) + [shadow(500, 900, 180)],
      back=[],
      part=[polygon(w, fill=GREY), path("M500,200 V630", stroke=WHITE, sw=8, op=0.8)],
      front=[rect(360, 640, 280, 40, fill=SUN, rx=16), rect(480, 680, 40, 140, fill=BROWN, rx=10),
             circle(500, 840, 26, fill=CORAL)],
      icon=(680, 200))

    # 50 crown: the points above the band (bounces when won)
    w = [(260, 660), (260, 400), (380, 520), (500, 340), (620, 520), (740, 400), (740, 660)]
    L("crown", "Crown", w,
      bg=sky_props(4) + [shadow(500, 800, 280)],
      back=[],
      part=[polygon(w, fill=SUN), circle(260, 390, 22, fill=CORAL), circle(500, 330, 24, fill=TEAL),
            circle(740, 390, 22, fill=CORAL)],
      front=[rect(240, 640, 520, 100, fill=SUN, rx=14), circle(380, 690, 22, fill=CORAL),
             circle(500, 690, 26, fill=TEAL), circle(620, 690, 22, fill=CORAL)],
      icon=(500, 180), anim=("bounce", (220, 300, 780, 760)))

    # 51 party hat: the cone under the pompom
    w = [(360, 760), (500, 260), (640, 760)]
    L("partyhat", "Party hat", w,
      bg=sky_props(5) + [rect(200, 180, 18, 40, fill=CORAL, rot=30), rect(780, 240, 18, 40, fill=TEAL, rot=-20),
                         rect(160, 520, 18, 40, fill=SUN, rot=60), rect(820, 560, 18, 40, fill=CORAL, rot=-50)],
      back=[],
      part=[polygon(w, fill=TEAL), path("M420,540 L560,470 M390,650 L600,550 M460,410 L530,380", stroke=SUN, sw=14)],
      front=[circle(500, 235, 38, fill=CORAL), ellipse(500, 770, 190, 26, fill=SUN)],
      icon=(700, 200))

    # 52 saw: the teeth under the blade
    w = [(200, 600), (290, 690), (380, 600), (470, 690), (560, 600), (650, 690)]
    L("saw", "Saw teeth", w,
      bg=sky_props(3) + [rect(120, 760, 760, 90, fill=BROWN, rx=10), path("M140,790 H860 M160,820 H700", sw=5, op=0.4)],
      back=[],
      part=[polygon(w + [(650, 600)], fill=GREY)],
      front=[rect(190, 450, 470, 150, fill=GREY, rx=6), circle(240, 520, 12, fill=INK, stroke="none"),
             path("M660,440 L820,440 Q860,440 860,480 L860,600 Q860,640 820,640 L660,640 Z", fill=CORAL),
             rect(720, 500, 90, 80, fill=WHITE, rx=26)],
      icon=(420, 320))

    # 53 gem: the cut stone on the ring
    w = [(380, 300), (620, 300), (700, 400), (500, 620), (300, 400)]
    L("gem", "Gem", w,
      bg=sky_props(4) + [sparkle(800, 420, 26), sparkle(220, 560, 18)],
      back=[],
      part=[polygon(w, fill=SKY), path("M300,400 H700 M380,300 L440,400 L500,620 L560,400 L620,300", sw=6),
            path("M340,380 L390,320", stroke=WHITE, sw=12)],
      front=[ellipse(500, 760, 170, 130, fill="none", sw=44, stroke=INK),
             ellipse(500, 760, 170, 130, fill="none", sw=28, stroke=SUN),
             path("M450,640 L500,600 L550,640", sw=10)],
      icon=(500, 160))

    # 54 waves: the sea under the rubber duck
    w = [(120, 640), (250, 560), (380, 640), (510, 560), (640, 640), (770, 560), (900, 640)]
    L("waves", "Waves", w,
      bg=sky_props(2),
      back=[path("M150,860 q40,-20 80,0 M740,880 q40,-20 80,0", stroke=SKY, sw=10)],
      part=[path(smooth_d(w) + " L900,920 L120,920 Z", fill=SKY), path(smooth_d(w), sw=10),
            path("M200,760 q40,-20 80,0 M600,800 q40,-20 80,0", stroke=WHITE, sw=10)],
      front=[ellipse(520, 520, 130, 70, fill=SUN), circle(600, 430, 58, fill=SUN),
             path("M650,430 l46,8 l-44,18 z", fill=CORAL), *eyes(600, 415, 30, 9)],
      icon=(520, 250))

    # 55 candy cane: the hooked stick
    w = [(600, 820), (600, 420), (560, 300), (460, 260), (370, 320), (360, 420)]
    L("candycane", "Candy cane", w,
      bg=sky_props(5) + [star(200, 700, 26, fill=WHITE), star(820, 720, 18, fill=WHITE)],
      back=[],
      part=tube(smooth_d(w), WHITE, 60) + [path(smooth_d(w), stroke=CORAL, sw=60, extra='stroke-dasharray="34 34"')],
      front=[path("M540,820 Q600,780 660,820 L640,860 L560,860 Z", fill=TEAL), circle(600, 836, 16, fill=CORAL),
             # A small cane already hung on the tree branch shows the shape to draw.
             path("M120,200 Q300,170 420,210", stroke=TEAL, sw=16),
             *tube("M300,330 V240 Q300,205 270,205 Q245,205 245,230", WHITE, 14),
             path("M300,330 V240 Q300,205 270,205 Q245,205 245,230", stroke=CORAL, sw=14, extra='stroke-dasharray="10 10"')],
      icon=(780, 300))

    # 56 bell: the body under the bow
    w = [(300, 720), (380, 640), (390, 440), (500, 340), (610, 440), (620, 640), (700, 720)]
    L("bell", "Bell", w,
      bg=sky_props(5) + [star(180, 480, 16, fill=WHITE)],
      back=[circle(500, 760, 40, fill=SUN)],
      part=[path(smooth_d(w, tension=0.8) + " Z", fill=SUN), path("M330,700 H670", sw=8),
            path("M420,460 Q430,420 470,400", stroke=WHITE, sw=12, op=0.8)],
      front=[path("M500,330 Q420,250 400,300 Q390,350 500,330 Q580,250 600,300 Q610,350 500,330 Z", fill=CORAL),
             path("M500,330 L450,400 M500,330 L560,400", stroke=CORAL, sw=14)],
      icon=(760, 250))

    # 57 bicycle: the frame between the wheels
    w = [(290, 660), (440, 450), (490, 660), (650, 460), (720, 660)]
    L("bicycle", "Bike frame", w,
      bg=sky_props(1) + [shadow(500, 760, 380, 20)],
      back=[circle(290, 660, 110, fill="none", sw=14), circle(720, 660, 110, fill="none", sw=14),
            circle(290, 660, 14, fill=INK), circle(720, 660, 14, fill=INK)],
      part=tube(lines_d(w), CORAL, 18) + [circle(490, 660, 26, fill=GREY)],
      front=[path("M400,430 H490", sw=22, stroke=INK), path("M620,440 L700,420", sw=12, stroke=INK),
             circle(490, 660, 10, fill=INK)],
      icon=(500, 240))

    # 58 compass: the four-pointed star
    w = [(500, 200), (560, 440), (800, 500), (560, 560), (500, 800), (440, 560), (200, 500), (440, 440)]
    L("compass", "Compass star", w,
      bg=[cloud(90, 150, 0.7), cloud(760, 860, 0.7)],
      back=[circle(500, 500, 250, fill=SKIN), circle(500, 500, 225, fill="none", sw=6, stroke=BROWN)],
      part=[polygon(w, fill=CORAL), path("M500,200 L500,800 M200,500 L800,500", sw=6, op=0.5)],
      front=[circle(500, 500, 26, fill=SUN)],
      icon=(800, 200))

    # 59 longship: the hull under the sail
    w = [(170, 520), (280, 660), (500, 700), (720, 660), (830, 520)]
    L("longship", "Ship hull", w,
      bg=sky_props(0) + [path("M60,740 q60,-30 120,0 t120,0 t120,0 t120,0 t120,0 t120,0 t120,0", stroke=SKY, sw=14)],
      back=[rect(490, 180, 20, 380, fill=BROWN, rx=8),
            path("M360,220 H640 L620,470 H380 Z", fill=WHITE),
            path("M370,300 H630 M376,390 H624", stroke=CORAL, sw=26)],
      part=[path(smooth_d(w) + " L830,520 L170,520 Z", fill=BROWN),
            *[circle(x, 590, 30, fill=SUN) for x in (320, 420, 520, 620)]],
      front=[],
      icon=(800, 260), anim=("sway", (140, 160, 860, 720)))

    # 60 television: the screen round the picture
    w = [(260, 320), (740, 320), (740, 700), (260, 700), (260, 440)]
    L("television", "TV screen", w,
      bg=sky_props(3) + [shadow(500, 860, 280, 18)],
      back=[path("M420,250 L360,140 M580,250 L660,150", sw=8), circle(360, 140, 14, fill=CORAL),
            circle(660, 150, 14, fill=CORAL), rect(300, 360, 400, 300, fill=SKY, rx=10),
            path("M300,600 L400,500 L470,560 L560,460 L700,600 V660 H300 Z", fill=TEAL, stroke="none"),
            circle(620, 420, 30, fill=SUN, stroke="none")],
      part=[path("M260,320 H740 V700 H260 Z M300,360 V660 H700 V360 Z", fill=CORAL, extra='fill-rule="evenodd"')],
      front=[rect(320, 700, 40, 120, fill=GREY, rx=10, rot=15), rect(640, 700, 40, 120, fill=GREY, rx=10, rot=-15)],
      icon=(500, 120))
