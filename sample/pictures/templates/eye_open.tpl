color ffffffff
ellipse 28 22 9 10
ellipse 72 22 9 10
gradient linear 0 14 0 30 0:$1 1:101018ff
ellipse 29 23 6.5 8
ellipse 71 23 6.5 8
color ffffffff
ellipse 27 20 2 2
ellipse 69 20 2 2
color 2a1810ff
line 18 13 38 13 2
line 62 13 82 13 2
