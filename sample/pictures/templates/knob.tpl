# A slider knob in N states: light, then warm when focused. W H N
cells $1 $2 $3
cell * {
gradient linear 0 0 0 $2 0:f0f6ffff 1:8ca8e0ff
rrect 2 2 $1-4 $2-4 4
color ffffffc0
frame 2 2 $1-4 $2-4 4 1
}
cell 2 {
color ffc070ff
frame 1 1 $1-2 $2-2 5 2
}
cell 3 {
color ffc070ff
frame 1 1 $1-2 $2-2 5 2
}
