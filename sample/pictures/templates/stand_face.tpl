# One frame of a face: eyes (OPEN 1, HALF 0.5, CLOSED 0), brows and mouth by mood. 100 x 60.
# EYECOLOUR OPENNESS BROWTILT MOUTH (smile, flat, sad)
size 100 60
template brow_$3
template eye_$2 $1
template mouth_$4
