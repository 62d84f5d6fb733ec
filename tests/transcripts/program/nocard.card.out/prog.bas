10 PRINT "from the PC"
20 FILES
