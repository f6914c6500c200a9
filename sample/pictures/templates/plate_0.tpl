# A translucent deep-blue plate with a light edge and a soft top sheen. X Y W H
gradient linear 0 $2 0 $2+$4 0:2c4c94d8 0.55:163070e0 1:0c1c4ae8
rrect $1+1 $2+1 $3-2 $4-2 6
color b8d8ff80
frame $1+1 $2+1 $3-2 $4-2 6 1
gradient linear 0 $2 0 $2+$4/2 0:ffffff30 1:ffffff00
rrect $1+3 $2+3 $3-6 $4/2-3 4
