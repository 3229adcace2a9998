// The game's side of the page as a phone app (app/web_app.js, window.LudoApp): the back key
// kept in the page's history, the wake lock, push messages and the registration token. (The
// scene's backdrop drawn over the whole screen is app/launch_frame.js's LudoBackdrop.)
mergeInto(LibraryManager.library, {
  ludo_js_app_start: function() {
    var app = window.LudoApp;
    if (!app) return;
    app.onBack = function() { _ludo_back(LudoPage.game); };
    app.listenForPush(function(text) {
      var n = stringToNewUTF8(text);
      _ludo_push_message(LudoPage.game, n);
      _free(n);
    });
  },
  ludo_js_app_start__deps: ['$stringToNewUTF8', '$LudoPage'],

  ludo_js_back_wanted: function(want) {
    if (window.LudoApp) LudoApp.setBackWanted(!!want);
  },

  ludo_js_keep_awake: function(on) {
    if (window.LudoApp) LudoApp.keepAwake(!!on);
  },

  ludo_js_push_token__deps: ['$stringToNewUTF8', '$LudoPage'],
  ludo_js_push_token: function(serverKey) {
    var key = UTF8ToString(serverKey);
    var answer = function(token, why) {
      var t = stringToNewUTF8(token || '');
      var w = stringToNewUTF8(why || '');
      _ludo_push_token(LudoPage.game, t, w);
      _free(t);
      _free(w);
    };
    if (!window.LudoApp) return answer(null, 'the page has no push messaging');
    LudoApp.pushToken(key, answer);
  },

  ludo_js_safe_area: function(insets) {
    var a = window.LudoApp ? LudoApp.safeArea() : [0, 0, 0, 0];
    for (var i = 0; i < 4; ++i) HEAPF32[(insets >> 2) + i] = a[i];
  },

  ludo_js_push_topic: function(topic) {
    if (window.LudoApp) LudoApp.pushTopic(UTF8ToString(topic));
  }
});
