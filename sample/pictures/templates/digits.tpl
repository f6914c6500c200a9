# A strip of the digits 0-9, one a cell. W H SIZE COLOUR
cells $1 $2 10
font "ＭＳ Ｐゴシック" $3 "<font color=$4 color2=c0d8ffff><edge size=1 color=04103890>"
cell 0 {
text $1/2 ($2-$3)/2 "0" center
}
cell 1 {
text $1/2 ($2-$3)/2 "1" center
}
cell 2 {
text $1/2 ($2-$3)/2 "2" center
}
cell 3 {
text $1/2 ($2-$3)/2 "3" center
}
cell 4 {
text $1/2 ($2-$3)/2 "4" center
}
cell 5 {
text $1/2 ($2-$3)/2 "5" center
}
cell 6 {
text $1/2 ($2-$3)/2 "6" center
}
cell 7 {
text $1/2 ($2-$3)/2 "7" center
}
cell 8 {
text $1/2 ($2-$3)/2 "8" center
}
cell 9 {
text $1/2 ($2-$3)/2 "9" center
}
