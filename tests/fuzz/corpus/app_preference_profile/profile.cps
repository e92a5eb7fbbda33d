QZA=1
QZB=two
Comment=abc
