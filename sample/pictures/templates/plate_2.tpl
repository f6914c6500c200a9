# Focus: the plate with a warm glowing edge. X Y W H
template plate_0 $1 $2 $3 $4
gradient radial $1+$3/2 $2+$4 $3/2 0:ffb06060 1:ffb06000
rrect $1+2 $2+2 $3-4 $4-4 5
color ffd090ff
frame $1 $2 $3 $4 7 2
