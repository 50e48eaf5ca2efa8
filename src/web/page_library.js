// The page's own additions to the window: none yet beyond the toolkit's.
mergeInto(LibraryManager.library, {
  pc_js_page: function(page) {},
});
