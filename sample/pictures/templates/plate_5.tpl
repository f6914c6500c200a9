# Disabled but on. X Y W H
gradient linear 0 $2 0 $2+$4 0:5a6890a0 1:384870a0
rrect $1+1 $2+1 $3-2 $4-2 6
color b0c0d880
frame $1+1 $2+1 $3-2 $4-2 6 1
