// The Lab's web workers (lab_workers.hpp): each is made from this page's own script,
// which it runs without the window, and runs the jobs C++ hands it one at a time.
mergeInto(LibraryManager.library, {
  $PCLab: {
    labs: {},    // a lab's C++ object -> its workers
    script: '',  // the page's script, kept while it runs: a worker runs it too
    url: '',
    ReadyMs: 5000,  // a worker that has not taken the setup by then is taken for refused

    // Runs in the worker, before the page's script: the program does not start its
    // window, and the messages that come before it is ready wait for it.
    workerMain: function() {
      var waiting = [];
      var lab = 0;
      self.onmessage = function(event) { waiting.push(event.data); };
      self.Module = {
        noInitialRun: true,
        onRuntimeInitialized: function() {
          self.onmessage = function(event) { serve(event.data); };
          waiting.forEach(serve);
        },
      };
      function serve(message) {
        if (message.setup !== undefined) {
          var text = Module.allocateUTF8(message.setup);
          lab = Module._pc_lab_worker_new(text);
          Module._free(text);
          postMessage({ready: lab !== 0});
        } else {
          postMessage({job: message.job, text: Module.UTF8ToString(Module._pc_lab_worker_job(lab, message.job))});
        }
      }
    },
    workerUrl: function() {
      if (!PCLab.url && PCLab.script) {
        const code = '(' + PCLab.workerMain.toString() + ')();\n';
        PCLab.url = URL.createObjectURL(new Blob([code, PCLab.script], {type: 'text/javascript'}));
      }
      return PCLab.url;
    },
    // A worker per processor the browser reports, or as many as ?workers= asks for
    // (0: none); never more than the jobs.
    count: function(jobs) {
      const asked = new URLSearchParams(location.search).get('workers');
      let n = navigator.hardwareConcurrency || 1;
      if (asked !== null && /^[0-9]+$/.test(asked)) n = parseInt(asked, 10);
      if (typeof Worker === 'undefined') n = 0;
      return Math.min(n, jobs);
    },
    // How many workers the lab runs on, for the curious and the tests.
    show: function(n) {
      const root = document.getElementById('polycryst');
      if (root) root.dataset.labWorkers = n;
    },
    answer: function(lab, worker, message) {
      if (lab.ended) return;
      let next = -1;
      if (message.ready === false) {
        PCLab.fail(lab);
        return;
      } else if (message.ready) {
        if (++lab.ready === lab.workers.length) clearTimeout(lab.timer);
        next = _pc_lab_next_job(lab.run);
      } else if (message.permille !== undefined) {
        _pc_lab_progress(lab.run, message.job, message.permille);  // a job under way
        return;
      } else {
        const text = allocateUTF8(message.text);
        next = _pc_lab_delivered(lab.run, message.job, text);
        _free(text);
      }
      if (next >= 0 && !lab.ended) worker.postMessage({job: next});
    },
    fail: function(lab) {
      if (lab.ended) return;
      PCLab.show(0);
      _pc_lab_workers_failed(lab.run);  // which ends the lab's workers
    },
  },
  $PCLab__postset: 'if (typeof document != "undefined" && document.currentScript) ' +
                   'PCLab.script = document.currentScript.text;',

  // In a worker: how far its job has come, told to the page while the job goes on.
  pc_js_lab_worker_progress: function(job, permille) {
    postMessage({job: job, permille: permille});
  },

  pc_js_lab_start__deps: ['$PCLab'],
  pc_js_lab_start: function(run, setupPtr, jobs) {
    const n = PCLab.count(jobs);
    const lab = {run: run, workers: [], ready: 0, timer: 0, ended: false};
    try {
      const url = n > 0 ? PCLab.workerUrl() : '';
      const setup = UTF8ToString(setupPtr);
      for (let i = 0; url && i < n; ++i) {
        const worker = new Worker(url);
        lab.workers.push(worker);
        worker.onmessage = function(event) { PCLab.answer(lab, worker, event.data); };
        // Handled: the page goes on in slices, with nothing in the console.
        worker.onerror = function(event) { event.preventDefault(); PCLab.fail(lab); };
        worker.onmessageerror = function() { PCLab.fail(lab); };
        worker.postMessage({setup: setup});
      }
    } catch (e) {
      lab.workers.forEach(function(w) { w.terminate(); });
      lab.workers = [];
    }
    PCLab.show(lab.workers.length);
    if (lab.workers.length === 0) return 0;
    lab.timer = setTimeout(function() { PCLab.fail(lab); }, PCLab.ReadyMs);
    PCLab.labs[run] = lab;
    return lab.workers.length;
  },

  pc_js_lab_end__deps: ['$PCLab'],
  pc_js_lab_end: function(run) {
    const lab = PCLab.labs[run];
    if (!lab) return;
    delete PCLab.labs[run];
    lab.ended = true;
    clearTimeout(lab.timer);
    lab.workers.forEach(function(w) { w.terminate(); });
  },
});
