"""Levels 101-120: the walls are closest (1.0 world units), most points, hardest to guess."""
from .kit import *  # noqa: F401,F403

WALLS = 1.0


def levels(L):
    # 101 mushroom: the cap with its rim
    tilt = 16
    w0 = [(250, 540), (300, 400), (400, 310), (520, 290), (640, 320), (730, 410), (760, 540), (500, 580)]
    w = turn_points(w0, tilt, 500, 700)
    L("mushroom", "Mushroom cap", w,
      bg=sky_props(1) + [shadow(500, 860, 220), grass(330, 860), grass(690, 850)],
      back=turned([path("M420,560 Q400,760 430,850 H570 Q600,760 580,560 Z", fill=WHITE)], tilt / 2, 500, 850),
      part=turned([path(smooth_d(w0, closed=True, tension=0.9), fill=CORAL),
            circle(400, 420, 36, fill=WHITE), circle(560, 370, 28, fill=WHITE), circle(660, 470, 30, fill=WHITE), circle(320, 510, 18, fill=WHITE)], tilt, 500, 700),
      front=[*eyes(500, 690, 44, 12), smile(500, 730, 30)],
      icon=(820, 250), walls=WALLS)

    # 102 ringed planet: the ring round it
    w = [(180, 560), (300, 470), (500, 430), (700, 440), (830, 470), (760, 560), (560, 610), (320, 620)]
    L("planet", "Planet ring", w,
      bg=night_props(0),
      back=[circle(500, 520, 170, fill=SUN), path("M360,450 Q500,420 640,450 M340,560 Q500,530 660,560", stroke=CORAL, sw=18, op=0.6)],
      part=[path(smooth_d(w, closed=True), sw=34, stroke=INK), path(smooth_d(w, closed=True), sw=18, stroke=TEAL)],
      front=[path("M345,590 A170,170 0 0 0 655,590", fill="none", sw=8)],
      icon=(820, 300), walls=WALLS)

    # 103 rain boot
    w = [(400, 220), (400, 600), (300, 680), (300, 780), (700, 780), (700, 690), (560, 620), (560, 220)]
    L("boot", "Rain boot", w,
      bg=sky_props(2) + [shadow(500, 800, 260), *drops([(200, 300), (800, 340), (760, 520)])],
      back=[],
      part=[polygon(w, fill=SUN), rect(290, 740, 420, 50, fill=INK, rx=10), path("M400,300 H560", sw=8)],
      front=[ellipse(480, 220, 80, 18, fill=SUN)],
      icon=(780, 200), walls=WALLS)

    # 104 axe: the blade head on the handle
    w = [(500, 300), (640, 230), (700, 380), (640, 520), (500, 450)]
    L("axe", "Axe head", w,
      bg=sky_props(3) + [rect(120, 760, 300, 100, fill=BROWN, rx=20)],
      back=[rect(470, 220, 40, 640, fill=BROWN, rx=16, rot=-10)],
      part=[path("M500,300 Q560,280 640,230 Q720,380 640,520 Q560,470 500,450 Z", fill=GREY),
            path("M640,250 Q700,380 640,500", stroke=WHITE, sw=10)],
      front=[],
      icon=(250, 250), walls=WALLS)

    # 105 maze: the square spiral to the centre (hard order)
    w = [(200, 200), (800, 200), (800, 800), (200, 800), (200, 340), (660, 340), (660, 660), (340, 660), (340, 480)]
    L("maze", "Maze path", w,
      bg=[],
      back=[rect(140, 140, 720, 720, fill=SKIN, rx=20), circle(480, 530, 30, fill=CORAL), *eyes(480, 520, 20, 5)],
      part=[path(lines_d(w), sw=26, stroke=TEAL), path(lines_d(w), sw=6, op=0.3)],
      front=[star(480, 430, 26), circle(200, 200, 26, fill=SUN)],
      icon=(860, 110), walls=WALLS)

    # 106 cursor: the mouse pointer on the screen
    w = [(380, 240), (380, 700), (470, 610), (540, 780), (650, 735), (580, 570), (700, 570)]
    L("cursor", "Mouse pointer", w,
      bg=[rect(110, 150, 780, 600, fill=GREY, rx=30), rect(150, 190, 700, 520, fill=SKY, rx=10),
          rect(430, 750, 140, 80, fill=GREY), rect(330, 820, 340, 40, fill=GREY, rx=14),
          rect(200, 240, 120, 90, fill=SUN, rx=10), rect(200, 370, 120, 90, fill=TEAL, rx=10), rect(680, 240, 120, 90, fill=CORAL, rx=10)],
      back=[],
      part=[polygon(w, fill=WHITE, sw=10)],
      front=[],
      icon=(760, 450), walls=WALLS)

    # 107 maple leaf (hard to guess)
    w = [(500, 220), (580, 360), (740, 320), (680, 480), (790, 560), (600, 600), (560, 720), (440, 720), (400, 600)]
    L("maple", "Maple leaf", w,
      bg=sky_props(0) + [ellipse(200, 780, 60, 20, fill="#FF9A3D", rot=20), ellipse(800, 820, 50, 18, fill=SUN, rot=-15)],
      back=[path("M500,720 V860", sw=12, stroke=BROWN)],
      part=[polygon(w + [(210, 560), (320, 480), (260, 320), (420, 360)], fill="#FF9A3D"),
            path("M500,300 V720 M500,560 L680,480 M500,560 L320,480", sw=6, op=0.5)],
      front=[],
      icon=(820, 200), walls=WALLS)

    # 108 bow tie
    w = [(300, 380), (500, 440), (700, 380), (700, 620), (500, 560), (300, 620)]
    L("bowtie", "Bow tie", w,
      bg=sky_props(5),
      back=[path("M260,800 Q500,720 740,800 L760,920 H240 Z", fill=WHITE), path("M420,720 L500,800 L580,720", fill=SKY)],
      part=[polygon(w, fill=CORAL), path("M360,420 l30,30 M360,560 l30,-30 M640,420 l-30,30 M640,560 l-30,-30", sw=6, op=0.5)],
      front=[rect(455, 430, 90, 140, fill=DCORAL, rx=18)],
      icon=(500, 230), walls=WALLS)

    # 109 hammer: the head and the grip
    w = [(540, 820), (540, 400), (300, 400), (300, 260), (640, 260), (740, 330), (640, 400)]
    L("hammer", "Hammer", w,
      bg=sky_props(1) + [rect(160, 820, 680, 40, fill=BROWN, rx=12), path("M620,820 v-60", sw=12, stroke=GREY)],
      back=[],
      part=[rect(500, 390, 80, 430, fill=BROWN, rx=14), polygon([(300, 400), (300, 260), (640, 260), (740, 330), (640, 400)], fill=GREY),
            rect(500, 640, 80, 180, fill=CORAL, rx=14)],
      front=[],
      icon=(800, 520), walls=WALLS)

    # 110 spade: the card suit on the card (pulses)
    w = [(500, 220), (650, 380), (700, 520), (620, 620), (520, 580), (560, 760), (440, 760), (380, 620)]
    L("spade", "Spade", w,
      bg=[rect(250, 120, 500, 760, fill=WHITE, rx=40), rect(250, 120, 500, 760, fill="none", rx=40)],
      back=[],
      part=[path("M500,220 Q700,380 700,520 Q690,640 520,580 L560,760 H440 L480,580 Q310,640 300,520 Q300,380 500,220 Z", fill=INK)],
      front=[circle(320, 190, 20, fill=INK, stroke="none"), circle(680, 810, 20, fill=INK, stroke="none")],
      icon=(860, 150), anim=("pulse", (250, 120, 750, 880)), walls=WALLS)

    # 111 racing track: a figure of eight
    w = [(380, 380), (220, 500), (380, 620), (620, 380), (780, 500), (620, 620), (450, 450)]
    L("racetrack", "Race track", w,
      bg=[rect(120, 260, 760, 480, fill=TEAL, rx=200), *sky_props(3)],
      back=[],
      part=[path(smooth_d(w[:6], closed=True, tension=0.9), sw=70, stroke=INK), path(smooth_d(w[:6], closed=True, tension=0.9), sw=54, stroke=GREY),
            path(smooth_d(w[:6], closed=True, tension=0.9), sw=4, stroke=WHITE, extra='stroke-dasharray="20 20"')],
      front=[rect(600, 590, 60, 36, fill=CORAL, rx=10), circle(610, 630, 10, fill=INK), circle(650, 630, 10, fill=INK)],
      icon=(500, 160), walls=WALLS)

    # 112 club: the three leaves of the card suit
    w = [(440, 470), (360, 340), (500, 220), (640, 340), (560, 470), (700, 460), (720, 600), (560, 610), (440, 610)]
    L("club", "Club", w,
      bg=[rect(250, 120, 500, 760, fill=WHITE, rx=40)],
      back=[polygon([(500, 560), (560, 780), (440, 780)], fill=INK)],
      part=[circle(500, 330, 110, fill=INK), circle(390, 540, 110, fill=INK), circle(610, 540, 110, fill=INK)],
      front=[circle(320, 190, 20, fill=INK, stroke="none"), circle(680, 810, 20, fill=INK, stroke="none")],
      icon=(860, 150), walls=WALLS)

    # 113 diamond: the card suit (a breather)
    w = [(500, 220), (690, 500), (500, 780), (310, 500)]
    L("diamond", "Diamond", w,
      bg=[rect(250, 120, 500, 760, fill=WHITE, rx=40)],
      back=[],
      part=[polygon(w, fill=CORAL)],
      front=[circle(320, 190, 20, fill=CORAL, stroke="none"), circle(680, 810, 20, fill=CORAL, stroke="none")],
      icon=(860, 150), walls=WALLS)

    # 114 feather quill
    w = [(300, 800), (380, 640), (440, 460), (560, 300), (720, 200), (700, 380), (560, 560)]
    L("feather", "Feather", w,
      bg=sky_props(4) + [rect(620, 720, 140, 120, fill=INK, rx=20), ellipse(690, 720, 70, 20, fill=MUTED)],
      back=[path("M300,800 Q480,520 720,200", sw=8)],
      part=[path(smooth_d(w, closed=True, tension=0.7), fill=SKY), path("M420,580 L470,560 M470,480 L540,470 M540,400 L610,380", sw=6, op=0.5)],
      front=[],
      icon=(250, 250), walls=WALLS)

    # 115 sunflower: the petals round the seeds
    w = [(500, 220), (590, 330), (730, 320), (700, 460), (790, 560), (660, 610), (620, 750), (500, 680), (380, 750)]
    L("sunflower", "Sunflower", w,
      bg=sky_props(2) + [path("M500,680 V900", sw=16, stroke=TEAL)],
      back=[],
      part=[polygon(w + [(340, 610), (210, 560), (300, 460), (270, 320), (410, 330)], fill=SUN)],
      front=[circle(500, 480, 130, fill=BROWN), *face(500, 470, 50, 12, 40)],
      icon=(820, 200), walls=WALLS)

    # 116 whale: its body and tail (floats)
    w = [(200, 560), (280, 420), (480, 380), (680, 440), (760, 360), (880, 330), (820, 480), (640, 640)]
    L("whale", "Whale", w,
      bg=sky_props(0) + [path("M80,760 q60,-30 120,0 t120,0 t120,0 t120,0 t120,0 t120,0 t120,0", stroke=SKY, sw=14)],
      back=[path("M320,360 Q300,260 250,230 M320,360 Q340,260 400,240", stroke=SKY, sw=12)],
      part=[path(smooth_d(w + [(420, 660)], closed=True, tension=0.8), fill=SKY), path("M240,580 Q420,640 620,600", sw=6, op=0.5)],
      front=[*eyes(330, 500, 0, 12)[:2], smile(300, 560, 50)],
      icon=(500, 200), anim=("float", (160, 200, 900, 700)), walls=WALLS)

    # 117 guitar body
    w = [(500, 420), (640, 440), (660, 560), (740, 700), (640, 860), (360, 860), (260, 700), (340, 560), (360, 440)]
    L("guitar", "Guitar", w,
      bg=sky_props(5),
      back=[rect(470, 120, 60, 360, fill=BROWN, rx=10), rect(450, 80, 100, 90, fill=BROWN, rx=20)],
      part=[path(smooth_d(w, closed=True, tension=0.9), fill=CORAL), circle(500, 650, 50, fill=INK), rect(440, 770, 120, 26, fill=BROWN, rx=8)],
      front=[path("M485,150 V790 M500,150 V790 M515,150 V790", sw=3, stroke=WHITE)],
      icon=(800, 300), walls=WALLS)

    # 118 owl: ears, head and wings in one outline (hard to guess)
    w = [(300, 760), (260, 520), (300, 260), (420, 340), (580, 340), (700, 260), (740, 520), (700, 760)]
    L("owl", "Owl", w,
      bg=night_props(1) + [path("M120,790 H880", sw=20, stroke=BROWN)],
      back=[],
      part=[path("M300,760 Q230,520 300,260 L420,340 Q500,320 580,340 L700,260 Q770,520 700,760 Z", fill=BROWN),
            ellipse(500, 620, 140, 130, fill=SKIN, stroke="none")],
      front=[circle(420, 440, 60, fill=WHITE), circle(580, 440, 60, fill=WHITE), circle(420, 440, 24, fill=INK), circle(580, 440, 24, fill=INK),
             polygon([(480, 500), (520, 500), (500, 540)], fill=SUN)],
      icon=(500, 140), walls=WALLS)

    # 119 treasure chest: the lid, thrown open on its hinge
    hinge, tilt = (760, 540), 24
    w = turn_points([(240, 540), (240, 420), (320, 320), (500, 280), (680, 320), (760, 420), (760, 540)], tilt, *hinge)
    L("chest", "Chest lid", w,
      bg=sky_props(4) + [shadow(500, 860, 300), sparkle(180, 240, 26), sparkle(300, 160, 16)],
      back=[rect(240, 540, 520, 300, fill=BROWN, rx=14), ellipse(500, 560, 240, 40, fill=SUN),
            circle(420, 540, 30, fill=SUN), circle(520, 530, 34, fill=SUN), circle(610, 545, 28, fill=SUN)],
      part=turned([path("M240,540 V420 Q260,300 500,280 Q740,300 760,420 V540 Z", fill=BROWN),
                   path("M380,300 V540 M620,300 V540", stroke=SUN, sw=30), path("M240,540 H760", sw=8)], tilt, *hinge),
      front=[rect(240, 540, 520, 40, fill=SUN), rect(460, 580, 80, 90, fill=SUN, rx=12), circle(500, 620, 14, fill=INK, stroke="none")],
      icon=(300, 180), walls=WALLS)

    # 120 dragon: the last level, a spiked tail (bounces)
    w = [(360, 620), (260, 700), (180, 600), (260, 500), (400, 440), (500, 520), (580, 400), (640, 520)]
    L("dragon", "Dragon spikes", w,
      bg=sky_props(1) + [shadow(560, 850, 300)],
      back=[path("M360,620 Q400,540 560,520 Q700,520 720,620 L700,800 H420 Z", fill=TEAL),
            circle(740, 480, 90, fill=TEAL), *eyes(760, 460, 44, 12), path("M800,520 Q770,540 740,530", sw=6),
            path("M700,400 L720,320 L760,390", fill=SUN)],
      part=[polygon([(320, 560), (400, 440), (450, 530)], fill=CORAL), polygon([(450, 530), (500, 520), (580, 400), (640, 520)], fill=CORAL),
            path("M360,620 Q300,720 220,680 Q150,620 260,500 L320,560", fill="none", sw=34, stroke=INK),
            path("M360,620 Q300,720 220,680 Q150,620 260,500 L320,560", fill="none", sw=18, stroke=TEAL)],
      front=[rect(460, 760, 60, 60, fill=TEAL, rx=10), rect(620, 760, 60, 60, fill=TEAL, rx=10)],
      icon=(500, 200), anim=("bounce", (140, 300, 860, 830)), walls=WALLS)
