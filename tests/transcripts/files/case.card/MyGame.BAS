10 PRINT "my game"
