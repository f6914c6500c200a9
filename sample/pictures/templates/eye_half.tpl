color ffffffff
ellipse 28 24 9 5
ellipse 72 24 9 5
gradient linear 0 18 0 30 0:$1 1:101018ff
ellipse 29 25 6 4.5
ellipse 71 25 6 4.5
color 2a1810ff
line 18 20 38 20 2
line 62 20 82 20 2
