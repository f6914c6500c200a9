# An evening sky over distant hills. W H
size $1 $2
gradient linear 0 0 0 $2 0:1a2a6cff 0.45:6a5aa8ff 0.75:f0a070ff 1:ffd8a0ff
rect 0 0 $1 $2
gradient radial $1*0.7 $2*0.72 $2*0.35 0:fff0c0ff 0.3:ffd090a0 1:ffb07000
rect 0 0 $1 $2
color ffffff30
ellipse $1*0.2 $2*0.25 $1*0.12 $2*0.03
ellipse $1*0.55 $2*0.18 $1*0.16 $2*0.025
gradient linear 0 $2*0.7 0 $2 0:3a3a6cff 1:1c1c3cff
polygon 0 $2 0 $2*0.78 $1*0.15 $2*0.7 $1*0.35 $2*0.76 $1*0.55 $2*0.68 $1*0.8 $2*0.75 $1 $2*0.7 $1 $2
gradient linear 0 $2*0.8 0 $2 0:1c2c3cff 1:0c141cff
polygon 0 $2 0 $2*0.86 $1*0.25 $2*0.82 $1*0.5 $2*0.88 $1*0.75 $2*0.83 $1 $2*0.87 $1 $2
noise 0.02 7
