#!/usr/bin/env python3
# Writes the golden cases of this folder: the maps (by the map writer's rules, in the fixture
# catalogue's tile names), argument and key files and the expected parts of the JSON. The
# expectations are worked out by hand from the game rules; rerun after editing a case.
import json
import os

CAT = ["floor","wall","water","ice","bridge","block1","block2","block3","block4","raft1","raft2","raft3","raft4",
       "lampoff","lampon","door","key","tunnel"] + ["coin%d"%i for i in range(1,10)] + ["worm%d00"%i for i in range(1,5)] + ["cart"]
NUM = {n: i+1 for i, n in enumerate(CAT)}

def make_map(path, name, cells=None, sprites=(), arena=True):
    grid = {}
    for x in range(1, 62):
        for y in range(1, 42):
            border = x in (1, 61) or y in (1, 41)
            grid[(x, y)] = (0, NUM["wall"], 0) if (arena and border) else (NUM["floor"], 0, 0)
    for (x, y), v in (cells or {}).items():
        g, b, c = (list(v) + [None, None])[:3]
        grid[(x, y)] = tuple(NUM[t] if t else 0 for t in (g, b, c))
    used = sorted({t for v in grid.values() for t in v})
    local = {t: i for i, t in enumerate(used)}
    out = ["# quoxel map file", "REINDEX_TABLE"]
    for t in used:
        out.append("%d,%s" % (local[t], "---" if t == 0 else CAT[t-1]))
    out += ["REINDEX_TABLE_END", "MAP_DATA"]
    prev_cell, run = None, 0
    prev_line, lrun = None, 0
    for x in range(1, 62):
        line = ""
        for y in range(1, 42):
            g, b, c = grid[(x, y)]
            text = ("%03d%03d%03d" % (local[g], local[b], local[c])).rstrip("0") or "0"
            if text == prev_cell:
                run += 1
            else:
                if run > 0:
                    line += ("R" if run == 1 else "R%d" % run) + " "
                    run = 0
                line += text + " "
                prev_cell = text
            if y == 41 and run > 0:
                line += "R" if run == 1 else "R%d" % run
                run = 0
        if line == prev_line:
            lrun += 1
        else:
            if lrun > 0:
                out.append("L" if lrun == 1 else "L%d" % lrun)
                lrun = 0
            out.append(line)
            prev_line = line
        if x == 61 and lrun > 0:
            out.append("L" if lrun == 1 else "L%d" % lrun)
    out += ["MAP_DATA_END", "SPRITE_DATA"]
    bycol = {}
    for s in sprites:
        x, y, sp = s[0], s[1], s[2]
        ht, lt, st = (list(s[3:]) + [0, 0, 0])[:3]
        bycol.setdefault(x, []).append((y, chr(x+32) + chr(y+32) + chr(sp+32) + "%05d%05d%05d" % (ht, lt, st)))
    for x in sorted(bycol):
        out.append("".join(e + " " for _, e in sorted(bycol[x])))
    out += ["SPRITE_DATA_END", "MAP_NAME", name]
    open(path, "wb").write(("\r\n".join(out) + "\r\n").encode("latin-1"))
ROOT = os.path.dirname(os.path.abspath(__file__))
W1 = [(10,20,1),(9,20,5)]          # worm 1 at (10,20) heading right
def case(name, args, expected, keys=None, cells=None, maps=None, levels=None, badsum=None):
    d = os.path.join(ROOT, name); os.makedirs(d, exist_ok=True)
    if maps: make_map(os.path.join(d,'map.qmf'), name[:20], **maps)
    if levels:
        os.makedirs(os.path.join(d,'levels'), exist_ok=True)
        for i, m in enumerate(levels, 1): make_map(os.path.join(d,'levels','level%02d.qmf'%i), **m)
    open(os.path.join(d,'args'),'w').write(args + '\n')
    if keys: open(os.path.join(d,'keys'),'w').write(''.join('%d %d\n'%k for k in keys))
    if cells: open(os.path.join(d,'cells'),'w').write(''.join(' '.join(map(str,c))+'\n' for c in cells))
    if badsum: open(os.path.join(d,'badsum'),'w').write(' '.join(map(str,badsum))+'\n')
    open(os.path.join(d,'expected.json'),'w').write(json.dumps(expected, indent=1) + '\n')
def P(n, **kw):
    d = {'number': n}; d.update(kw); return d
def S(step, n): return {'step': step, 'sound': n}
def M(step, text, colour): return {'step': step, 'message': text, 'colour': colour}
def Wn(step, method, lines=None):
    d = {'step': step, 'window': method}
    if lines is not None: d['lines'] = lines
    return d
def MR(step): return {'step': step, 'menuRequest': True}
FAR = (50,35)

def coins_line(x0, name='line', extra=()):
    return dict(name=name, sprites=W1 + [(x0 + i, 20, 9 + i) for i in range(9)] + list(extra))
PL = lambda *ps: list(ps)
DEFAULT_CONTROLS = [[38,40,37,39],[87,83,65,68],[73,75,74,76],[104,101,100,102]]
def others(*given):
    nums = {p['number'] for p in given}
    return sorted(list(given) + [P(n) for n in range(1,5) if n not in nums], key=lambda p: p['number'])

# A level sequence: two levels played through, the third missing ends the game. Moderate, 1.3
# held just below 1.3: level 1 coins 1..8 give 1+3+4+5+6+8+9+10 = 46 and coin 9 round(46.8) = 47;
# level 2 gives 3+5+8+10+13+16+18+21 = 94 and round(93.6) = 94; 281 in all. Level 2's growth:
# 3 + 2+5+8+10+12+15+18+20 = 93, and the worm has grown to 11 by its ninth coin.
ev = [Wn(0,'InfoNextLevel')] + [S(s,1) for s in range(1,9)] + [S(9,2), Wn(9,'InfoNextLevel')] \
   + [S(s,1) for s in range(10,18)] + [S(18,2), MR(18)]
case('sequence_missing_level', '--level 1 --steps 40',
     {'steps':18,'level':3,'levelSequence':True,'running':False,'menuRequest':True,'mapName':'line',
      'players': others(P(1, alive=True, lives=3, points=281, coins=18, length=11, targetLength=93,
                           segments=[[x,20] for x in range(19,8,-1)])),
      'events': ev},
     levels=[coins_line(11), coins_line(11)])

case('sequence_bad_checksum', '--level 2 --steps 5',
     {'steps':1,'level':2,'levelSequence':True,'running':False,'menuRequest':True,'mapName':'map_noname',
      'events':[Wn(0,'InfoBadChksum',['Level 2:','This map file has bad chksum info and','so it cannot be played.']), MR(1)]},
     levels=[coins_line(11), coins_line(11)], badsum=[2])

case('score_easiest', '--map map.qmf --difficulty 1 --steps 3',
     {'steps':3,'levelSequence':False,'running':True,'coin':{'number':4,'x':50,'y':35},
      'players': others(P(1, points=6, coins=3, length=5, targetLength=12,
                           segments=[[13,20],[12,20],[11,20],[10,20],[9,20]])),
      'events':[S(1,1),S(2,1),S(3,1)]},
     maps=dict(sprites=W1 + [(11,20,9),(12,20,10),(13,20,11),(50,35,12)]))

ev = [Wn(0,'InfoNextLevel')] + [S(s,1) for s in range(1,9)] + [S(9,2), Wn(9,'InfoNextLevel')] \
   + [S(s,1) for s in range(10,18)] + [S(18,2), Wn(18,'InfoNextLevel')] + [S(s,1) for s in range(19,26)] \
   + [M(25,'Plr 1 liv+',255)]
# Inhuman in sequence: level L coin n gives round(2.5 n L) (halves to even), coin 9 2.5*9*L*4:
# 180 + 360 + (8+15+22+30+38+45+52) = 750; the 25th coin is an extra life.
case('score_inhuman_extra_life', '--level 1 --difficulty 5 --steps 25',
     {'steps':25,'level':3,'running':True,
      'players': others(P(1, alive=True, lives=4, points=750, coins=25, length=9, targetLength=115)),
      'events': ev},
     levels=[coins_line(11)] * 3)

# Coin 1 in the top-left corner: walls up and left, bonus round(1.3 * 9) = 12, added and shown one
# step later (the worm turns right so it lives to see it).
case('corner_bonus', '--map map.qmf --steps 4 --keys keys',
     {'steps':4,'players': others(P(1, points=13, coins=1, dx=1, dy=0, length=4,
                                    segments=[[3,2],[2,2],[2,3],[2,4]])),
      'events':[S(3,1), M(4,'Plr 1 pts+12',255)]},
     keys=[(4,39)], maps=dict(sprites=[(2,5,1),(2,6,5),(2,2,9),(50,35,10)]))

case('head_on', '--map map.qmf --players 1,2 --steps 2',
     {'steps':2,'running':False,'coin':{'number':1,'x':50,'y':35},
      'players': others(P(1, alive=True, lives=2, segments=[[10,20],[9,20],[8,20]]),
                        P(2, alive=True, lives=2, segments=[[14,20],[15,20],[16,20]])),
      'events':[S(2,3), Wn(2,'ShowDeadPlayers',['Player 1','Player 2','Are dead'])]},
     maps=dict(sprites=W1 + [(14,20,2),(15,20,6),(50,35,9)]))

case('body_collision', '--map map.qmf --players 1,2 --steps 3',
     {'steps':3,'running':False,
      'players': others(P(1, alive=True, lives=2, segments=[[10,20],[9,20],[8,20]]),
                        P(2, alive=True, lives=3, segments=[[13,21],[13,22],[13,23]])),
      'events':[S(3,3), Wn(3,'ShowDeadPlayers',['Player 1','Is dead'])]},
     maps=dict(sprites=W1 + [(13,21,2),(13,22,6),(50,35,9)]))

# Worm 1's tail cells stay as walls; worm 2 reaches (12, 20) at step 5, a cell that would have
# been free again without trail mode, and dies there with its one life.
case('trail_mode', '--map map.qmf --ilmatch --players 1,2 --steps 6',
     {'steps':6,'running':True,'menuRequest':False,
      'players': others(P(1, alive=True, lives=1, segments=[[16,20],[15,20],[14,20]]),
                        P(2, alive=False, lives=0)),
      'events':[S(5,3)]},
     cells=[(11,20,0,1,28,0,0,0,0),(13,20,0,1,28,0,0,0,0),(14,20,0,1,0,0,0,0,0)],
     maps=dict(sprites=W1 + [(12,15,2),(12,14,6),(50,35,9)]))

case('fight_victory', '--map map.qmf --fight --ilmatch --sounds 0 --players 1,2 --steps 10',
     {'steps':4,'running':False,'menuRequest':True,
      # Seed 1: the death at step 3 places a random coin: 1 + (1..7), then x 1..60, y 1..40.
      'coin':{'number':7,'x':26,'y':37},
      'players': others(P(1, alive=True, lives=1), P(2, alive=False, lives=0)),
      'events':[Wn(3,'ShowVictorious',['Player Player 1 won !!','Congratulations !!']), MR(4)]},
     maps=dict(sprites=W1 + [(58,20,2),(57,20,6)]))

case('message_countdown', '--map map.qmf --steps 62 --keys keys',
     {'steps':62,'running':True,
      'players': others(P(1, alive=True, dx=0, dy=1, segments=[[8,28],[8,27],[8,26]])),
      'events':[M(1,'Game paused',255), M(2,'Game paused',0), M(52,'Game paused',12632256), M(62,'Game paused',0)]},
     keys=[(1,19),(2,19),(20,38),(30,37),(45,40)],
     maps=dict(sprites=[(5,20,1),(4,20,5),(50,35,9)]))

case('lock_missing_key', '--map map.qmf --steps 6',
     {'steps':6,'keyRing':[0]*8,
      'players': others(P(1, alive=True, segments=[[14,20],[13,20],[12,20]])),
      'events':[S(3,1), M(5,'You need a key !',255), M(6,'You need a key !',255)]},
     cells=[(12,20,26,1,0,0,0,0,0),(30,30,26,1,0,0,0,0,0),(31,30,37,1,0,0,2,5,0)],
     maps=dict(cells={(12,20):('floor','key')},
               sprites=W1 + [(12,20,36,2,1,0),(15,20,27,0,5,0),(30,30,37,1,5,0),(31,30,37,2,5,0),(50,35,9)]))

case('lock_opens_switch', '--map map.qmf --steps 6',
     {'steps':6,'keyRing':[0]*8,
      'players': others(P(1, alive=True, segments=[[16,20],[15,20],[14,20]])),
      'events':[S(3,1), S(5,4)]},
     # The lock takes the key; the switch flips the lamp and closes the open gate (its ST tile).
     cells=[(30,30,26,1,0,0,0,0,0),(32,32,28,1,14,0,2,5,667),(33,33,30,1,16,0,0,5,16)],
     maps=dict(cells={(12,20):('floor','key'),(32,32):('floor','lampon')},
               sprites=W1 + [(12,20,36,2,1,0),(15,20,27,0,5,0),(30,30,37,1,5,0),(32,32,28,2,5,666),
                             (33,33,30,0,5,16),(50,35,9)]))

case('switch_wall_flips_once', '--map map.qmf --steps 5',
     {'steps':5,'players': others(P(1, alive=True, segments=[[12,20],[11,20],[10,20]])),
      'events':[S(3,4)]},
     cells=[(32,32,28,1,14,0,2,6,667)],
     maps=dict(cells={(32,32):('floor','lampon')},
               sprites=W1 + [(13,20,27,1,6,0),(32,32,28,2,6,666),(50,35,9)]))

blk = lambda x, y, g: {(x,y):(g[0],'block1'),(x+1,y):(g[1],'block2'),(x,y+1):(g[2],'block3'),(x+1,y+1):(g[3],'block4')}
cl = {}
cl.update(blk(12,19,('floor','water','floor','water'))); cl[(14,19)] = ('water',); cl[(14,20)] = ('water',)
cl.update(blk(12,29,('floor','water','floor','floor'))); cl[(14,29)] = ('water',); cl[(14,30)] = ('water',)
case('push_and_sink', '--map map.qmf --players 1,2 --steps 3',
     {'steps':3,'players': others(P(1, alive=True, segments=[[13,20],[12,20],[11,20]]),
                                  P(2, alive=True, segments=[[13,30],[12,30],[11,30]])),
      'events':[S(2,6)]},
     cells=[(12,19,0,1,0,0,0,0,0),(13,19,0,10,0,0,0,0,0),(14,19,0,11,0,0,0,0,0),(13,20,0,12,0,0,0,0,0),(14,20,0,13,0,0,0,0,0),
            (13,29,0,3,0,0,0,0,0),(14,29,0,3,6,0,0,0,0),(15,29,0,1,7,0,0,0,0),(14,30,0,3,8,0,0,0,0),(15,30,0,1,9,0,0,0,0)],
     maps=dict(cells=cl, sprites=W1 + [(10,30,2),(9,30,6),(50,35,9)]))

case('teleports', '--map map.qmf --players 1,2 --steps 4',
     {'steps':4,'players': others(P(1, alive=True, segments=[[42,5],[41,5],[40,5]]),
                                  P(2, alive=True, segments=[[58,30],[59,30],[60,30]])),
      'events':[S(3,5),S(3,5),S(3,5)]},
     maps=dict(sprites=W1 + [(12,20,18,5,0,0),(30,10,19,0,5,0),(40,5,19,0,5,0),(4,30,2),(5,30,6),(2,30,18,0,0,0),(50,35,9)]))

case('arrows', '--map map.qmf --players 1,2,3 --steps 3',
     {'steps':3,'players': others(P(1, dx=0, dy=-1, segments=[[12,19],[12,20],[11,20]]),
                                  P(2, dx=1, dy=0, segments=[[13,30],[12,30],[11,30]]),
                                  P(3, dx=0, dy=1, segments=[[12,11],[12,10],[11,10]])),
      'events':[]},
     cells=[(12,20,20,1,0,0,1,0,0),(12,30,20,1,0,0,0,1,0),(12,10,22,1,0,0,1024,0,0)],
     maps=dict(sprites=W1 + [(10,30,2),(9,30,6),(10,10,3),(9,10,7),(12,20,20,2,0,0),(12,30,20,0,1,0),(12,10,22,1,0,0),(50,35,9)]))

case('controls_swap', '--map map.qmf --steps 3 --keys keys',
     {'steps':3,'controls':[[40,38,39,37]] + DEFAULT_CONTROLS[1:],
      'players': others(P(1, dx=0, dy=1, segments=[[12,21],[12,20],[11,20]])),
      'events':[M(2,'Controls swapped',255), S(2,1)]},
     keys=[(3,38)], cells=[(11,20,34,1,0,0,1024,0,1)],
     maps=dict(sprites=W1 + [(11,20,34,1,0,1),(50,35,9)]))

ev = [Wn(0,'InfoNextLevel'), M(2,'Controls swapped',255), S(2,1)] + [S(s,1) for s in range(2,10)] \
   + [S(10,2), Wn(10,'InfoNextLevel'), S(11,1)]
case('controls_reset_next_level', '--level 1 --steps 11',
     {'steps':11,'level':2,'controls':DEFAULT_CONTROLS,'events':ev},
     levels=[coins_line(12, extra=[(11,20,34,0,0,1)]), coins_line(11)])

# Coin 1 fires trigger 1 (a key of kind 2, every time) and trigger 2 (a key of kind 3, once);
# the death at the wall puts coin 1 back and collecting it again fires only trigger 1.
case('triggers', '--map map.qmf --steps 5',
     {'steps':5,'keyRing':[0,2,1,0,0,0,0,0],
      'players': others(P(1, alive=True, lives=2, points=2, coins=2)),
      'events':[S(1,1),S(1,1),S(1,1),S(4,3),Wn(4,'ShowDeadPlayers',['Player 1','Is dead']),S(5,1),S(5,1)]},
     maps=dict(cells={(14,20):(None,'wall')},
               sprites=W1 + [(11,20,9),(50,35,10),(30,30,9,36,1,2),(30,31,35,0,1,0),(31,30,9,36,2,3),(31,31,26,1,2,0)]))

case('dodge_open', '--map map.qmf --steps 2',
     {'steps':2,'coin':{'number':1,'x':12,'y':21},'players': others(P(1, points=0, coins=0)),'events':[]},
     maps=dict(sprites=W1 + [(12,20,9),(30,30,26,2,0,1)]))

case('dodge_cornered', '--map map.qmf --steps 2',
     {'steps':2,'coin':{'number':2,'x':50,'y':35},'players': others(P(1, points=1, coins=1)),'events':[S(2,1)]},
     maps=dict(cells={(12,19):(None,'wall'),(12,21):(None,'wall')},
               sprites=W1 + [(12,20,9),(50,35,10),(30,30,26,2,0,1)]))

# The cart reaches the worm's head cell at step 4 unharmed; at step 5 it leaves that cell while
# the worm's second segment lies on it, and the worm dies.
case('trailer_kills', '--map map.qmf --steps 5',
     {'steps':5,'running':False,
      'players': others(P(1, alive=True, lives=2, segments=[[16,14],[15,14],[14,14]])),
      'events':[S(5,3), Wn(5,'ShowDeadPlayers',['Player 1','Is dead'])]},
     cells=[(20,10,33,1,0,0,1,1,32),(20,14,0,1,0,0,0,0,0),(20,15,0,1,32,0,0,0,0)],
     maps=dict(sprites=[(16,14,1),(15,14,5),(20,10,33,1,1,32),(20,11,33,2,1,0),(50,35,9)]))

case('trailer_stop', '--map map.qmf --steps 6',
     {'steps':6,'running':True,
      'players': others(P(1, alive=True, lives=3, segments=[[25,14],[24,14],[23,14]])),
      'events':[]},
     cells=[(25,14,0,1,0,0,0,0,0),(25,16,25,1,32,0,0,0,0)],
     maps=dict(sprites=[(20,14,1),(19,14,5),(25,10,33,1,1,32),(25,11,33,2,1,25),(50,35,9)]))

case('steering', '--map map.qmf --players 1,2 --steps 4 --keys keys',
     {'steps':4,'players': others(P(1, dx=0, dy=-1, segments=[[13,19],[13,20],[12,20]]),
                                  P(2, dx=0, dy=-1, segments=[[11,27],[11,28],[11,29]])),
      'events':[]},
     keys=[(1,65),(1,87),(2,38),(2,38),(2,38)],
     maps=dict(cells={(11,20):('ice',),(12,20):('ice',)}, sprites=W1 + [(10,30,2),(9,30,6),(50,35,9)]))

case('reverser_and_stop', '--map map.qmf --players 1,2 --steps 3',
     {'steps':3,'players': others(P(1, alive=True, dx=-1, dy=0, segments=[[7,20],[8,20],[9,20]]),
                                  P(2, alive=True, dx=1, dy=0, segments=[[11,30],[10,30],[9,30]])),
      'events':[]},
     maps=dict(sprites=W1 + [(10,30,2),(9,30,6),(12,20,24),(12,30,25),(50,35,9)]))

case('deadly_cell', '--map map.qmf --steps 3',
     {'steps':3,'running':False,
      'players': others(P(1, alive=True, lives=2, segments=[[10,20],[9,20],[8,20]])),
      'events':[S(3,3), Wn(3,'ShowDeadPlayers',['Player 1','Is dead'])]},
     maps=dict(sprites=W1 + [(12,20,39),(50,35,9)]))

case('one_shot_switch_and_converters', '--map map.qmf --players 1,2,3 --steps 4',
     {'steps':4,'players': others(P(1, alive=True, segments=[[14,20],[13,20],[12,20]]),
                                  P(2, alive=True, segments=[[11,30],[10,30],[9,30]]),
                                  P(3, alive=True, segments=[[14,10],[13,10],[12,10]])),
      'events':[S(2,4),S(2,4),S(2,4)]},
     cells=[(12,20,26,1,0,0,0,0,0),(30,30,28,1,14,0,2,7,667),
            (12,30,25,1,0,0,0,0,0),(31,31,24,1,16,0,0,0,0),
            (12,10,26,1,0,0,0,0,0),(33,33,19,1,0,0,0,0,0)],
     maps=dict(cells={(30,30):('floor','lampon'),(31,31):('floor','door')},
               sprites=W1 + [(10,30,2),(9,30,6),(10,10,3),(9,10,7),
                             (12,20,29,0,7,0),(30,30,28,2,7,666),
                             (12,30,31,24,8,0),(31,31,30,0,8,0),
                             (12,10,32,19,9,0),(33,33,28,0,9,0),(50,35,9)]))

five = lambda: dict(sprites=W1 + [(11+i,20,9+i) for i in range(5)] + [(50,35,14)])
case('score_easy', '--map map.qmf --difficulty 2 --steps 5',
     {'steps':5,'players': others(P(1, points=18, coins=5, length=7, targetLength=33,
                                    segments=[[x,20] for x in range(15,8,-1)])),
      'events':[S(s,1) for s in range(1,6)]},
     maps=five())
case('score_difficult', '--map map.qmf --difficulty 4 --steps 5',
     {'steps':5,'players': others(P(1, points=21, coins=5, length=7, targetLength=48,
                                    segments=[[x,20] for x in range(15,8,-1)])),
      'events':[S(s,1) for s in range(1,6)]},
     maps=five())

case('quit_back', '--map map.qmf --steps 4 --keys keys',
     {'steps':4,'running':True,'menuRequest':False,
      'players': others(P(1, alive=True, segments=[[13,20],[12,20],[11,20]])),
      'events':[Wn(2,'ChoiceWindow',['Do you really want to end the game ??'])]},
     keys=[(2,27)], maps=dict(sprites=W1 + [(50,35,9)]))
