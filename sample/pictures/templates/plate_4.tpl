# Disabled: grey and faint. X Y W H
gradient linear 0 $2 0 $2+$4 0:50566890 1:30344890
rrect $1+1 $2+1 $3-2 $4-2 6
color a0a8b860
frame $1+1 $2+1 $3-2 $4-2 6 1
