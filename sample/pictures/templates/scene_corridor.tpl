# A school corridor in perspective. W H
size $1 $2
gradient linear 0 0 0 $2*0.45 0:c8c0b0ff 1:a89c88ff
rect 0 0 $1 $2*0.45
gradient linear 0 $2*0.45 0 $2 0:6a5a48ff 1:3a2e22ff
rect 0 $2*0.45 $1 $2*0.55
gradient linear 0 0 $1*0.4 0 0:8a8070ff 1:c0b8a8ff
polygon 0 0 $1*0.4 $2*0.3 $1*0.4 $2*0.55 0 $2
gradient linear $1 0 $1*0.6 0 0:7a7060ff 1:b8b0a0ff
polygon $1 0 $1*0.6 $2*0.3 $1*0.6 $2*0.55 $1 $2
gradient radial $1*0.5 $2*0.42 $1*0.12 0:fffff0ff 1:e0d8c0ff
rect $1*0.4 $2*0.3 $1*0.2 $2*0.25
color 60503cff
line $1*0.4 $2*0.55 0 $2 2
line $1*0.6 $2*0.55 $1 $2 2
color ffffff50
polygon $1*0.05 $2*0.12 $1*0.25 $2*0.22 $1*0.25 $2*0.42 $1*0.05 $2*0.4
polygon $1*0.95 $2*0.12 $1*0.75 $2*0.22 $1*0.75 $2*0.42 $1*0.95 $2*0.4
color 40302080
rect $1*0.45 $2*0.36 $1*0.1 $2*0.19
color fff8d080
rect $1*0.1 $2*0.02 $1*0.8 $2*0.01
noise 0.025 3
