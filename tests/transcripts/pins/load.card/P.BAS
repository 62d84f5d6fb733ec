10 PRINT "loaded"
