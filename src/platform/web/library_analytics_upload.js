// The page's side of the analytics upload: one POST at a time with fetch, its answer read up to
// a limit and within a time limit. The game (C++, fetch_transport.cpp) starts a request and
// asks at each poll whether it has finished; nothing calls back into the game.
mergeInto(LibraryManager.library, {
  $LudoUpload: {
    finished: 0,  // 1 once the request started last has an outcome
    ok: 0,
    status: 0,
    error: '',
    serial: 0,    // a request cut off by a newer one leaves no outcome behind
  },

  ludo_js_upload_post__deps: ['$LudoUpload'],
  ludo_js_upload_post: function(address, body, timeoutMs, maxAnswer) {
    var u = LudoUpload;
    var serial = ++u.serial;
    u.finished = 0;
    var abort = new AbortController();
    var timer = setTimeout(function() { abort.abort(); }, timeoutMs);
    var done = function(ok, status, error) {
      clearTimeout(timer);
      if (serial !== u.serial) return;
      u.ok = ok;
      u.status = status;
      u.error = error;
      u.finished = 1;
    };
    // Only the batch travels: no cookies, no referrer, no redirect followed.
    fetch(UTF8ToString(address), {
      method: 'POST',
      body: UTF8ToString(body),
      headers: {'Content-Type': 'application/json'},
      credentials: 'omit',
      referrerPolicy: 'no-referrer',
      redirect: 'error',
      cache: 'no-store',
      signal: abort.signal,
    }).then(function(response) {
      var reader = response.body ? response.body.getReader() : null;
      var size = 0;
      var readOn = function() {
        if (!reader) return Promise.resolve(true);
        return reader.read().then(function(part) {
          if (part.done) return true;
          size += part.value.length;
          if (size > maxAnswer) {
            reader.cancel();
            return false;
          }
          return readOn();
        });
      };
      return readOn().then(function(whole) {
        var ok = whole && response.status >= 200 && response.status <= 299;
        done(ok ? 1 : 0, response.status,
             !whole ? 'its answer is larger than 64 KiB' : ok ? '' : 'it answered ' + response.status);
      });
    }).catch(function(err) {
      done(0, 0, abort.signal.aborted ? 'no answer in time' : String(err && err.message || err));
    });
  },

  ludo_js_upload_finished__deps: ['$LudoUpload'],
  ludo_js_upload_finished: function() { return LudoUpload.finished; },

  // The outcome: writes ok and status, answers the error text (malloc'd); idle again.
  ludo_js_upload_take__deps: ['$LudoUpload', '$stringToNewUTF8'],
  ludo_js_upload_take: function(okOut, statusOut) {
    var u = LudoUpload;
    HEAP32[okOut >> 2] = u.ok;
    HEAP32[statusOut >> 2] = u.status;
    u.finished = 0;
    return stringToNewUTF8(u.error);
  },
});
