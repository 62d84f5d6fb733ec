10 REM a program to keep
20  a = 5:b=a*2
30 PRINT "a:";a;" b:";b
256 IF b>5 THEN PRINT "big" ELSE PRINT "small"
