# A slider track in N states (off, on, off+focus ...). W H N
cells $1 $2 $3
cell * {
gradient linear 0 0 0 $2 0:061030c0 1:1a3068c0
rrect 2 $2/2-4 $1-4 8 4
color 90b8ff80
frame 2 $2/2-4 $1-4 8 4 1
}
