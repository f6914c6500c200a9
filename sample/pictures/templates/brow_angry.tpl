color 3a2418ff
line 18 4 38 11 3
line 62 11 82 4 3
