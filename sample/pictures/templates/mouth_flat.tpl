color a04040ff
line 42 46 58 46 2
