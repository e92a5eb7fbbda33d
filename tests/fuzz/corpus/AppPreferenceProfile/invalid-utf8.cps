QZA=ÿþ
