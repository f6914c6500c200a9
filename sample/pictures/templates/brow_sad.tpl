color 3a2418ff
line 18 10 38 5 2.5
line 62 5 82 10 2.5
