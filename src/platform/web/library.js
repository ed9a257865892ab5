// Runtime helpers that SDL's audio uses from its inline JavaScript (resuming the audio context on
// the first touch or key, calling back into the program); listed as dependencies here so the
// linker keeps them.
mergeInto(LibraryManager.library, {
  quillora_keep_audio_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  quillora_keep_audio_runtime: function() {},
});
