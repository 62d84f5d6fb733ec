10 PRINT "loaded";a
