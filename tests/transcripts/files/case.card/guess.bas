10 PRINT "guess a number"
