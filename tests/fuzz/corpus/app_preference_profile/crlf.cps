QZA=1
QZB=
=novalue
noequals
