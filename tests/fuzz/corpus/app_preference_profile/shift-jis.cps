QZA=ƒe
