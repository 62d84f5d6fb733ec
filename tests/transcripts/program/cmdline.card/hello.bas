10 PRINT "run from the PC"
20 A = 42
