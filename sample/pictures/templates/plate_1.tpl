# The "on" plate: a brighter blue. X Y W H
gradient linear 0 $2 0 $2+$4 0:4a7ad0e8 0.55:2a58b0e8 1:183c88f0
rrect $1+1 $2+1 $3-2 $4-2 6
color d8ecffc0
frame $1+1 $2+1 $3-2 $4-2 6 1
gradient linear 0 $2 0 $2+$4/2 0:ffffff48 1:ffffff00
rrect $1+3 $2+3 $3-6 $4/2-3 4
