# A starry night. W H SEED
size $1 $2
gradient linear 0 0 0 $2 0:02040eff 0.6:0c1a44ff 1:26346cff
rect 0 0 $1 $2
gradient radial $1*0.5 $2*1.1 $2*0.8 0:4a5aa080 1:4a5aa000
rect 0 0 $1 $2
color ffffffff
star $1*0.12 $2*0.15 4 6 1.5
star $1*0.31 $2*0.08 4 4 1
star $1*0.47 $2*0.22 4 7 1.6
star $1*0.66 $2*0.11 4 5 1.2
star $1*0.83 $2*0.19 4 8 1.8
star $1*0.92 $2*0.42 4 4 1
star $1*0.22 $2*0.38 4 5 1.2
star $1*0.58 $2*0.35 4 3 0.8
star $1*0.74 $2*0.48 4 4 1
star $1*0.05 $2*0.52 4 3 0.8
color ffffffb0
ellipse $1*0.18 $2*0.27 1 1
ellipse $1*0.41 $2*0.13 1 1
ellipse $1*0.52 $2*0.45 1.2 1.2
ellipse $1*0.7 $2*0.3 1 1
ellipse $1*0.88 $2*0.08 1.2 1.2
ellipse $1*0.36 $2*0.5 1 1
ellipse $1*0.62 $2*0.58 1 1
glow 4 a0c0ffff 1.5
color fff8e0ff
ellipse $1*0.8 $2*0.2 $2*0.06 $2*0.06
color 0c1a44ff
ellipse $1*0.8+$2*0.025 $2*0.2-$2*0.01 $2*0.055 $2*0.055
gradient linear 0 $2*0.75 0 $2 0:0a1020ff 1:000000ff
polygon 0 $2 0 $2*0.82 $1*0.2 $2*0.78 $1*0.4 $2*0.84 $1*0.6 $2*0.76 $1*0.85 $2*0.83 $1 $2*0.79 $1 $2
noise 0.015 $3
