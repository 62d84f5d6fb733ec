10 PRINT "autorun here"
20 OPEN "LOG.TXT" FOR OUTPUT AS #1
30 PRINT #1, "started"
