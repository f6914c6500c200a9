# A nine-slice window: the plate with its "%zoom" margins, edges and centre stretched. W H MARGIN
size $1 $2
template plate_0 0 0 $1 $2
layer %zoom 0 $3 $3 $1-$3 $2-$3
option %zoom 0 "stretch;stretch"
