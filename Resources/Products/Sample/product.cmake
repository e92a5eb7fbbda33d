set(FERN_PRODUCT_NAME "Sample")
set(FERN_PRODUCT_CODE "SMP01")
# The UI description is Resources/DOM.plist (also the About panel's build kind); the option
# window shows its panes with the tab tree beside them.
set(FERN_PRODUCT_INFO_STRINGS QZPOD DOM QZAboutImage SampleAbout)
set(FERN_PRODUCT_INFO_BOOLEANS QZTabTreeView YES isHiddenNumCopies NO isHiddenDuplex NO isHiddenCollate NO)
# The option panes: bundle name and pane plug-in target; PlugIns/<bundle name>/ holds each one's
# resources. The "Generic" bundle serves the roles its panes tree names.
set(FERN_PRODUCT_PANES Page GenericPane Layout GenericPane Generic GenericPane)
