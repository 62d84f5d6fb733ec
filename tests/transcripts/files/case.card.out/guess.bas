10 PRINT "guess a number"
20 PRINT "and more"
