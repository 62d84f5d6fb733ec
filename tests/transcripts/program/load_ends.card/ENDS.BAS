10 PRINT "lf"
20 PRINT "cr"30 PRINT "crlf"

not a numbered line
   
40	PRINT "tab":	PRINT 1
50 PRINT "last, no line end"