set(FERN_PRODUCT_NAME "Sample")
set(FERN_PRODUCT_CODE "SMP01")
# The option window shows its panes as tabs, not as a tab tree.
set(FERN_PRODUCT_INFO_BOOLEANS QZTabTreeView NO)
