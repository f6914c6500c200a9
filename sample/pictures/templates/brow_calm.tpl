color 3a2418ff
line 18 8 38 6 2.5
line 62 6 82 8 2.5
