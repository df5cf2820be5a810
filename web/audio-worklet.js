// Plays the game's queued stereo frames (interleaved floats, posted by page.js) and reports
// how many it has played, so the game keeps the queue a few frames ahead of the speaker.
class GameOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;   // frames of chunks[0] already played
    this.played = 0;   // frames played since the start
    this.sinceReport = 0;
    this.port.onmessage = (e) => {
      if (e.data === 'clear') { this.chunks = []; this.offset = 0; return; }
      this.chunks.push(e.data);
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out[1] || out[0];
    let i = 0;
    while (i < left.length && this.chunks.length) {
      const chunk = this.chunks[0];
      const frames = chunk.length / 2;
      const n = Math.min(left.length - i, frames - this.offset);
      for (let k = 0; k < n; ++k) {
        left[i + k] = chunk[2 * (this.offset + k)];
        right[i + k] = chunk[2 * (this.offset + k) + 1];
      }
      i += n;
      this.offset += n;
      this.played += n;
      if (this.offset >= frames) { this.chunks.shift(); this.offset = 0; }
    }
    for (; i < left.length; ++i) { left[i] = 0; right[i] = 0; }
    this.sinceReport += left.length;
    if (this.sinceReport >= 512) {
      this.sinceReport = 0;
      this.port.postMessage(this.played);
    }
    return true;
  }
}
registerProcessor('game-output', GameOutput);
