15 PRINT "merged"
100 GOTO 5
