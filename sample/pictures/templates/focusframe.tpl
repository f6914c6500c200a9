# A warm focus frame for nine-slicing, transparent inside. W H MARGIN
size $1 $2
color ffc880ff
frame 3 3 $1-6 $2-6 6 2
glow 3 ffa040ff 2
layer %zoom 0 $3 $3 $1-$3 $2-$3
option %zoom 0 "stretch;stretch"
