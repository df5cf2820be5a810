// What the game asks of the page (page.js), linked into the web programs.
//
// Sound: the audio system (engine/audio/AudioSystem.cpp) queues mixed stereo frames here, and
// the page (Module.webAudio) plays them through an AudioWorklet once the player has tapped.
mergeInto(LibraryManager.library, {
  at_web_audio_open: function (rate) {
    return Module.webAudio ? Module.webAudio.open(rate) : 0;
  },
  at_web_audio_queued_frames: function () {
    return Module.webAudio ? Module.webAudio.queuedFrames() : 0;
  },
  at_web_audio_queue: function (samples, frames) {
    if (!Module.webAudio) return;
    var first = samples >> 2;
    // A copy: the worklet takes the buffer over, and the heap may move when it grows.
    Module.webAudio.queue(HEAPF32.slice(first, first + frames * 2), frames);
  },
  at_web_audio_close: function () {
    if (Module.webAudio) Module.webAudio.close();
  }
});

// Text entry (a profile's name field): the page puts a text field of its own under the
// player's finger so a phone shows its keyboard, and types what comes in back into the game.
mergeInto(LibraryManager.library, {
  at_web_text_entry: function (on) {
    if (Module.textEntry) Module.textEntry(!!on);
  }
});
