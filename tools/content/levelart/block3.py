"""Levels 81-100: walls at 1.2 world units; more points and orders that need thought."""
from .kit import *  # noqa: F401,F403

WALLS = 1.2


def levels(L):
    # 81 cherries: the stems joined at the leaf
    w = [(380, 640), (440, 430), (530, 320), (620, 660)]
    L("cherries", "Cherry stems", w,
      bg=sky_props(0) + [shadow(500, 820, 240)],
      back=[path("M530,320 Q600,250 660,280 Q610,340 530,320 Z", fill=TEAL)],
      part=[path(smooth_d(w[:3]), sw=12, stroke=BROWN), path("M530,320 Q590,480 620,660", sw=12, stroke=BROWN)],
      front=[circle(380, 690, 80, fill=CORAL), circle(620, 710, 80, fill=CORAL),
             path("M340,660 Q350,640 370,636", stroke=WHITE, sw=10), path("M580,680 Q590,660 610,656", stroke=WHITE, sw=10)],
      icon=(500, 170), walls=WALLS)

    # 82 traffic cone
    w = [(330, 760), (450, 300), (550, 300), (670, 760)]
    L("cone", "Traffic cone", w,
      bg=sky_props(1) + [rect(200, 760, 600, 50, fill=GREY, rx=14)],
      back=[],
      part=[polygon(w, fill=CORAL), path("M415,440 H585 L605,530 H395 Z M375,600 H625 L645,690 H355 Z", fill=WHITE, sw=6)],
      front=[ellipse(500, 300, 50, 12, fill=CORAL)],
      icon=(760, 250), walls=WALLS)

    # 83 tulip: the cup of petals on the stalk
    w = [(380, 400), (440, 480), (500, 370), (560, 480), (620, 400), (610, 560), (500, 630), (390, 560)]
    L("tulip", "Tulip", w,
      bg=sky_props(2) + [shadow(500, 880, 160)],
      back=[path("M500,630 V860", sw=14, stroke=TEAL), path("M500,780 Q420,700 380,720 Q420,800 500,800", fill=TEAL),
            path("M500,760 Q590,690 630,700 Q600,780 500,790", fill=TEAL)],
      part=[path(smooth_d(w, closed=True, tension=0.5), fill=CORAL),
            path("M450,520 Q500,470 550,520", sw=6, op=0.5)],
      front=[rect(420, 840, 160, 70, fill=BROWN, rx=12)],
      icon=(760, 300), walls=WALLS)

    # 84 first-aid cross: the cross on the kit (its last arm is already drawn)
    w = [(440, 250), (560, 250), (560, 420), (730, 420), (730, 540), (560, 540), (560, 710), (440, 710), (440, 540)]
    L("firstaid", "First-aid cross", w,
      bg=sky_props(3),
      back=[rect(200, 180, 600, 600, fill=WHITE, rx=60), rect(420, 120, 160, 70, fill="none", rx=20, sw=16),
            path("M440,540 H270 V420 H440", fill=CORAL)],
      part=[path("M440,250 H560 V420 H730 V540 H560 V710 H440 V540 H270 V420 H440 Z", fill=CORAL)],
      front=[],
      icon=(880, 160), walls=WALLS)

    # 85 stairs: the steps the cat climbs
    w = [(180, 810), (180, 690), (340, 690), (340, 570), (500, 570), (500, 450), (660, 450)]
    L("stairs", "Stairs", w,
      bg=sky_props(4),
      back=[path("M660,450 H820 V330", sw=12, stroke=BROWN)],
      part=[path(lines_d(w) + " L820,450 L820,810 Z", fill=SKIN), path(lines_d(w) + " L820,450", sw=10)],
      front=[ellipse(740, 400, 60, 40, fill=SUN), circle(790, 350, 36, fill=SUN),
             path("M770,322 l6,-30 l16,24 M800,320 l14,-26 l6,30", fill=SUN, sw=6), *eyes(792, 348, 24, 6)],
      icon=(300, 300), walls=WALLS)

    # 86 lasso: the loop with its crossing tail (hard to guess)
    w = [(220, 800), (420, 620), (680, 520), (780, 380), (620, 270), (420, 320), (400, 480), (560, 600)]
    L("lasso", "Lasso", w,
      bg=sky_props(1) + [shadow(230, 880, 120)],
      back=[],
      part=tube(smooth_d(w), SUN, 14),
      front=[circle(200, 830, 36, fill=SKIN), path("M180,780 Q160,740 200,720 Q250,730 240,790", fill=BROWN)],
      icon=(820, 200), walls=WALLS)

    # 87 trophy: the cup with handles (bounces)
    w = [(330, 260), (670, 260), (780, 330), (660, 460), (560, 560), (440, 560), (340, 460), (220, 330)]
    L("trophy", "Trophy", w,
      bg=sky_props(5) + [shadow(500, 880, 220)],
      back=[],
      part=[path("M330,260 H670 Q660,520 560,560 H440 Q340,520 330,260 Z", fill=SUN),
            path("M670,290 Q790,300 770,380 Q750,450 660,460", sw=24, stroke=INK), path("M670,290 Q790,300 770,380 Q750,450 660,460", sw=10, stroke=SUN),
            path("M330,290 Q210,300 230,380 Q250,450 340,460", sw=24, stroke=INK), path("M330,290 Q210,300 230,380 Q250,450 340,460", sw=10, stroke=SUN),
            star(500, 380, 60, fill=WHITE)],
      front=[rect(470, 560, 60, 140, fill=SUN), rect(360, 700, 280, 60, fill=BROWN, rx=10), rect(320, 760, 360, 80, fill=BROWN, rx=10),
             rect(420, 780, 160, 36, fill=SUN, rx=6)],
      icon=(500, 150), anim=("bounce", (190, 230, 810, 860)), walls=WALLS)

    # 88 mitten: the glove and its thumb
    w = [(380, 760), (370, 480), (420, 300), (560, 280), (620, 420), (730, 370), (720, 520), (620, 760)]
    L("mitten", "Mitten", w,
      bg=night_props(0) + [path("M100,220 H900", sw=8, stroke=BROWN)],
      back=[path("M500,220 V290", sw=6)],
      part=[path(smooth_d(w, tension=0.8) + " Z", fill=CORAL),
            path("M420,380 l30,30 l30,-30 l30,30 l30,-30", stroke=WHITE, sw=10)],
      front=[rect(360, 740, 280, 90, fill=WHITE, rx=20), path("M400,760 V810 M450,760 V810 M500,760 V810 M550,760 V810 M600,760 V810", stroke=GREY, sw=8)],
      icon=(800, 300), walls=WALLS)

    # 89 sock: the striped sock on the line
    w = [(430, 260), (430, 560), (470, 700), (600, 760), (720, 720), (700, 600), (580, 540), (570, 260)]
    L("sock", "Sock", w,
      bg=sky_props(0) + [path("M80,230 Q500,300 920,230", sw=6)],
      back=[rect(420, 200, 30, 70, fill=BROWN, rx=6), rect(550, 200, 30, 70, fill=BROWN, rx=6)],
      part=[path(smooth_d(w, tension=0.6) + " Z", fill=SKY),
            path("M432,330 H568 M432,420 H568", stroke=CORAL, sw=26), path("M640,760 Q700,720 715,660", stroke=CORAL, sw=22)],
      front=[],
      icon=(800, 420), walls=WALLS)

    # 90 pumpkin lantern: its lobes round the face (wobbles)
    w = [(500, 330), (640, 310), (770, 420), (760, 620), (620, 740), (380, 740), (240, 620), (230, 420), (360, 310)]
    L("pumpkin", "Pumpkin", w,
      bg=night_props(1) + [shadow(500, 800, 300)],
      back=[path("M500,330 Q490,260 530,220", sw=22, stroke=TEAL)],
      part=[path(smooth_d(w, closed=True, tension=0.8), fill="#FF9A3D"),
            path("M500,340 Q430,540 500,735 M500,340 Q570,540 500,735 M380,330 Q300,540 390,735 M620,330 Q700,540 610,735", sw=6, op=0.5)],
      front=[polygon([(400, 470), (450, 540), (350, 540)], fill=SUN), polygon([(600, 470), (650, 540), (550, 540)], fill=SUN),
             path("M370,610 L420,640 L460,610 L500,650 L540,610 L580,640 L630,610 Q500,720 370,610 Z", fill=SUN)],
      icon=(800, 200), anim=("wobble", (220, 210, 780, 760)), walls=WALLS)

    # 91 seahorse (hard to guess)
    w = [(520, 240), (620, 300), (560, 420), (630, 560), (570, 700), (460, 770), (400, 670), (510, 610)]
    L("seahorse", "Seahorse", w,
      bg=[cloud(760, 880, 0.6),
          path("M180,920 Q150,800 200,700 Q240,620 210,540", stroke=TEAL, sw=16),
          path("M820,920 Q860,820 800,740", stroke=TEAL, sw=16), circle(760, 240, 16, fill=WHITE), circle(800, 180, 10, fill=WHITE)],
      back=[path("M470,250 L400,240 L420,290 Z", fill=SUN), circle(520, 280, 10, fill=INK, stroke="none")],
      part=tube(smooth_d(w), SUN, 70) + [path("M600,420 l40,-10 M610,500 l40,0 M600,580 l40,10", sw=6)],
      front=[circle(545, 275, 12, fill=INK, stroke="none")],
      icon=(300, 300), walls=WALLS)

    # 92 ice lolly on its stick
    w = [(400, 640), (390, 330), (450, 250), (550, 250), (610, 330), (600, 640)]
    L("icelolly", "Ice lolly", w,
      bg=sky_props(2) + [shadow(500, 880, 120)],
      back=[rect(470, 620, 60, 220, fill=SKIN, rx=24)],
      part=[path("M400,640 L390,330 Q390,250 500,250 Q610,250 610,330 L600,640 Z", fill=PINK),
            path("M395,420 H605 M398,520 H602", stroke=WHITE, sw=20, op=0.7)],
      front=[],
      icon=(760, 250), walls=WALLS)

    # 93 anchor: the shank and the right arm (the left arm shows the way)
    w = [(500, 330), (500, 600), (520, 740), (640, 690), (710, 560)]
    L("anchor", "Anchor", w,
      bg=sky_props(3) + [path("M80,860 q60,-30 120,0 t120,0 t120,0 t120,0 t120,0 t120,0 t120,0", stroke=SKY, sw=14)],
      back=[*tube("M500,740 Q380,740 300,570", GREY, 36), polygon([(270, 520), (330, 560), (280, 600)], fill=GREY)],
      part=tube("M500,320 L500,740", GREY, 36) + tube(smooth_d(w[2:]), GREY, 36) + tube("M500,740 L520,740", GREY, 36)
      + [polygon([(730, 520), (670, 560), (720, 600)], fill=GREY), rect(400, 380, 200, 36, fill=GREY, rx=14)],
      front=[circle(500, 270, 46, fill="none", sw=34, stroke=INK), circle(500, 270, 46, fill="none", sw=18, stroke=GREY)],
      icon=(780, 260), walls=WALLS)

    # 94 watering can: its handle
    w = [(620, 420), (700, 300), (800, 260), (850, 360), (760, 560), (660, 620)]
    L("wateringcan", "Can handle", w,
      bg=sky_props(3) + [*drops([(170, 640), (210, 700), (140, 720)])],
      back=[],
      part=tube(smooth_d(w), TEAL, 26),
      front=[path("M380,420 H660 L640,760 H400 Z", fill=TEAL), path("M400,520 L220,420 L200,440 L390,600 Z", fill=TEAL),
             ellipse(210, 430, 30, 18, fill=TEAL, rot=-30), rect(360, 400, 320, 40, fill=DTEAL, rx=14),
             circle(520, 600, 50, fill=SUN)],
      icon=(500, 230), walls=WALLS)

    # 95 rain cloud: the scalloped edge over the drops
    w = [(230, 440), (330, 380), (400, 290), (530, 260), (640, 320), (760, 360), (790, 480), (730, 560), (480, 580)]
    L("raincloud", "Rain cloud", w,
      bg=sky_props(4) + [shadow(500, 900, 260)],
      back=[],
      part=[path(smooth_d(w, closed=True, tension=1.2), fill=WHITE), path("M330,470 Q360,430 400,420", stroke=SKY, sw=14)],
      front=[*drops([(330, 650), (440, 700), (560, 660), (670, 720), (390, 800), (610, 820)], r=12)],
      icon=(480, 125), walls=WALLS)

    # 96 cheese wedge with holes
    w = [(220, 620), (760, 360), (780, 620), (220, 720)]
    L("cheese", "Cheese wedge", w,
      bg=sky_props(1) + [shadow(500, 760, 320)],
      back=[],
      part=[polygon([(220, 620), (760, 360), (780, 620), (780, 720), (220, 720)], fill=SUN),
            path("M220,620 H780", sw=6), circle(420, 670, 24, fill="#F2A900", sw=5), circle(640, 470, 30, fill="#F2A900", sw=5),
            circle(620, 670, 20, fill="#F2A900", sw=5)],
      front=[path("M840,700 q30,-60 60,-40 q-10,40 -60,40 z", fill=GREY), circle(870, 640, 12, fill=ROSE)],
      icon=(500, 250), walls=WALLS)

    # 97 glasses: both rims and the bridge
    w = [(180, 440), (440, 440), (430, 580), (200, 580), (560, 440), (820, 440), (800, 580), (570, 580)]
    L("glasses", "Glasses", w,
      bg=sky_props(0),
      back=[circle(500, 560, 330, fill=SKIN), *eyes(310, 510, 60, 22), *eyes(690, 510, 60, 22), smile(500, 720, 120, 8)],
      part=[path("M180,440 H440 L430,580 H200 Z", fill=SKY, op=0.6), path("M560,440 H820 L800,580 H570 Z", fill=SKY, op=0.6),
            path("M180,440 H440 L430,580 H200 Z M560,440 H820 L800,580 H570 Z", sw=16),
            path("M440,460 Q500,420 560,460", sw=14)],
      front=[path("M180,450 L100,420 M820,450 L900,420", sw=14), path("M220,470 l40,60 M600,470 l40,60", stroke=WHITE, sw=10)],
      icon=(500, 250), walls=WALLS)

    # 98 pear
    w = [(520, 280), (600, 380), (610, 500), (720, 640), (640, 780), (400, 780), (300, 640), (420, 500), (440, 380)]
    L("pear", "Pear", w,
      bg=sky_props(2) + [shadow(500, 840, 200)],
      back=[path("M510,280 Q500,220 530,190", sw=12, stroke=BROWN), path("M530,220 Q600,180 640,220 Q590,260 530,220 Z", fill=TEAL)],
      part=[path(smooth_d(w, closed=True), fill="#C9E265"), path("M380,640 Q400,580 450,560", stroke=WHITE, sw=14, op=0.8)],
      front=[],
      icon=(800, 300), walls=WALLS)

    # 99 robot: ears and antenna
    w = [(300, 560), (190, 560), (190, 440), (300, 440), (440, 300), (500, 180), (560, 300), (700, 440), (810, 440)]
    L("robot", "Robot", w,
      bg=sky_props(5) + [shadow(500, 860, 240)],
      back=[rect(300, 300, 400, 440, fill=GREY, rx=40), rect(350, 380, 300, 160, fill=SKY, rx=30),
            circle(430, 460, 34, fill=WHITE), circle(570, 460, 34, fill=WHITE), circle(430, 460, 14, fill=INK), circle(570, 460, 14, fill=INK),
            rect(400, 600, 200, 50, fill=WHITE, rx=10), path("M450,600 V650 M500,600 V650 M550,600 V650", sw=6)],
      part=[rect(190, 440, 110, 120, fill=CORAL, rx=14), rect(700, 440, 110, 120, fill=CORAL, rx=14),
            path("M440,300 L500,200 L560,300", sw=10), circle(500, 180, 26, fill=SUN)],
      front=[],
      icon=(800, 240), walls=WALLS)

    # 100 the hundredth level: a birthday cake's candles and flames (pulses)
    w = [(300, 520), (300, 380), (420, 380), (420, 520), (540, 520), (540, 380), (660, 380), (660, 520), (780, 520)]
    L("cake", "Birthday candles", w,
      bg=sky_props(5) + [shadow(500, 870, 340)],
      back=[],
      part=[*[rect(x - 20, 380, 40, 140, fill=c, rx=8) for x, c in ((300, SKY), (420, CORAL), (540, TEAL), (660, SUN))],
            *[path(f"M{x},370 Q{x - 24},330 {x},290 Q{x + 24},330 {x},370 Z", fill=SUN, sw=6) for x in (300, 420, 540, 660)],
            path("M280,520 H780", sw=10)],
      front=[rect(220, 520, 560, 160, fill=ROSE, rx=20), rect(180, 680, 640, 170, fill=SKIN, rx=20),
             path("M220,570 q40,40 80,0 q40,40 80,0 q40,40 80,0 q40,40 80,0 q40,40 80,0 q40,40 80,0 q40,40 80,0", fill="none", stroke=WHITE, sw=14),
             *[circle(x, 760, 18, fill=c) for x, c in ((280, CORAL), (400, TEAL), (520, SUN), (640, CORAL), (740, TEAL))]],
      icon=(500, 150), anim=("pulse", (170, 260, 830, 860)), walls=WALLS)
