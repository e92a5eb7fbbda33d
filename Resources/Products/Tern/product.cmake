set(FERN_PRODUCT_NAME "Tern")
# Its printers' names on the print server begin with this code; the launcher shows the code's
# printer product as "Vessary T10".
set(FERN_PRODUCT_CODE "00001")
# A small product: one pane of paper controls, shown as tabs.
set(FERN_PRODUCT_INFO_STRINGS QZPOD DOM QZAboutImage TernAbout)
set(FERN_PRODUCT_INFO_BOOLEANS QZTabTreeView NO isHiddenNumCopies NO isHiddenDuplex NO isHiddenCollate NO)
set(FERN_PRODUCT_PANES Page GenericPane)
