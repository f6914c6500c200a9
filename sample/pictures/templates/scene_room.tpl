# A bedroom in warm afternoon light. W H
size $1 $2
gradient linear 0 0 0 $2*0.7 0:e8d8c0ff 1:c8b090ff
rect 0 0 $1 $2*0.7
gradient linear 0 $2*0.7 0 $2 0:8a6040ff 1:5a3c24ff
rect 0 $2*0.7 $1 $2*0.3
gradient linear 0 $2*0.1 0 $2*0.5 0:90c8ffff 1:e0f0ffff
rect $1*0.55 $2*0.1 $1*0.3 $2*0.4
color f8f0e0ff
rect $1*0.695 $2*0.1 $1*0.01 $2*0.4
rect $1*0.55 $2*0.295 $1*0.3 $2*0.01
frame $1*0.54 $2*0.09 $1*0.32 $2*0.42 2 6
gradient linear 0 $2*0.5 0 $2*0.9 0:fff4e8ff 1:d8c8b8ff
rrect $1*0.05 $2*0.55 $1*0.4 $2*0.3 12
gradient linear 0 $2*0.5 0 $2*0.65 0:7090d0ff 1:5070b0ff
rrect $1*0.05 $2*0.6 $1*0.4 $2*0.25 10
color ffffffff
rrect $1*0.07 $2*0.52 $1*0.12 $2*0.07 8
gradient linear $1*0.55 0 $1*0.1 $2 0:fff0c040 1:fff0c000
polygon $1*0.55 $2*0.1 $1*0.85 $2*0.1 $1*0.7 $2 $1*0.3 $2
noise 0.02 11
