// The links under the window: each saves a file when the user asks, nothing else.
mergeInto(LibraryManager.library, {
  pc_js_page: function(page) {
    function save(name, type, data) {
      const url = URL.createObjectURL(new Blob([data], {type: type}));
      const a = document.createElement('a');
      a.href = url;
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
    }
    function on(id, action) {
      const link = document.getElementById(id);
      if (!link) return;
      link.addEventListener('click', function(event) { event.preventDefault(); action(); });
    }
    on('SaveSeries', function() {
      save('polycryst-series.csv', 'text/csv', UTF8ToString(_pc_page_series(page)));
    });
    on('SaveSummary', function() {
      save('polycryst-summary.tsv', 'text/tab-separated-values', UTF8ToString(_pc_page_summary(page)));
    });
    on('SavePicture', function() {
      const w = _pc_page_picture_width(page), h = _pc_page_picture_height(page);
      const bytes = _pc_page_picture(page);
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      const ctx = canvas.getContext('2d');
      const data = ctx.createImageData(w, h);
      for (let i = 0, j = bytes; i < w * h * 4; i += 4, j += 3) {
        data.data[i] = HEAPU8[j];
        data.data[i + 1] = HEAPU8[j + 1];
        data.data[i + 2] = HEAPU8[j + 2];
        data.data[i + 3] = 255;
      }
      ctx.putImageData(data, 0, 0);
      canvas.toBlob(function(blob) { save('polycryst-field.png', 'image/png', blob); }, 'image/png');
    });
  },
});
