# A six-state button strip: off, on, off+focus, on+focus, disabled, disabled+on. W H TEXT SIZE
cells $1 $2 6
cell 0 {
template part_0 0 0 $1 $2 $3 $4
}
cell 1 {
template part_1 0 0 $1 $2 $3 $4
}
cell 2 {
template part_2 0 0 $1 $2 $3 $4
}
cell 3 {
template part_3 0 0 $1 $2 $3 $4
}
cell 4 {
template part_4 0 0 $1 $2 $3 $4
}
cell 5 {
template part_5 0 0 $1 $2 $3 $4
}
