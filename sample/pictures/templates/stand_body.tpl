# A standing character's body and costume, head without eyes or mouth. 300 x 560.
# SKIN HAIR HAIRLENGTH TOP TOP2 LOWER ACCENT
size 300 560
gradient linear 0 60 0 400 0:$2 1:000000ff
rrect 80 70 140 $3 40
color $2
ellipse 150 115 70 76
color $1
rect 136 165 28 40
gradient linear 0 190 0 420 0:$4 1:$5
polygon 84 232 112 196 188 196 216 232 228 420 72 420
rrect 56 228 30 172 14
rrect 214 228 30 172 14
color $1
ellipse 71 404 14 14
ellipse 229 404 14 14
gradient linear 0 400 0 545 0:$6 1:$5
polygon 74 400 226 400 246 545 54 545
color $7
polygon 122 196 150 240 178 196 168 196 150 222 132 196
color $1
ellipse 150 118 50 60
gradient linear 0 40 0 110 0:$2 1:$2
polygon 96 108 104 66 150 50 196 66 204 108 186 86 164 98 142 84 118 98
color ffffff30
ellipse 130 62 18 6
color f0a0a050
ellipse 122 140 9 5
ellipse 178 140 9 5
