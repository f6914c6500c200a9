# A button part in state 1 with its label. X Y W H TEXT SIZE
template plate_1 $1 $2 $3 $4
font "ＭＳ Ｐゴシック" $6 "<font color=ffffffff><edge size=2 color=04103880>"
text $1+$3/2 $2+($4-$6)/2-1 "$5" center
