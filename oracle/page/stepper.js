"use strict";

// Runs before the host page's own scripts. The engine's clock, its frame loop and its sound output
// are replaced by ones that move only when the stepper below says so, so that a movie plays the
// same frames with the same timers on every run, however slow the machine.
(() => {
    const realNow = performance.now.bind(performance);
    // The clock the engine sees: frozen between steps, so preloading and timers depend on the frame
    // count alone. A script stuck in a loop sees time move after a while, or it would never reach
    // the engine's own time limit.
    const clock = { now: 0, stepStartedAt: null };
    const runawayAfterMs = 2000;
    performance.now = () => {
        const late = clock.stepStartedAt === null ? 0 : realNow() - clock.stepStartedAt - runawayAfterMs;
        return clock.now + Math.max(0, late);
    };

    // The date follows the same clock, from a fixed moment: the engine seeds the movie's random
    // numbers from it, and a movie may show it.
    const RealDate = Date;
    const clockStartsAt = RealDate.UTC(2010, 0, 1);
    window.Date = class extends RealDate {
        constructor(...args) {
            if (args.length)
                super(...args);
            else
                super(clockStartsAt + clock.now);
        }
        static now() { return clockStartsAt + clock.now; }
    };

    let nextFrameRequest = 1;
    const frameRequests = new Map();
    window.requestAnimationFrame = callback => {
        frameRequests.set(nextFrameRequest, callback);
        return nextFrameRequest++;
    };
    window.cancelAnimationFrame = id => frameRequests.delete(id);

    // Sound goes nowhere. The engine's mixer is still asked for each block as the block would have
    // finished playing. The engine nudges its frame clock towards a stream sound's position once they
    // differ by more than one block; at this rate a block lasts a second, and at a second's
    // difference the engine restarts the sound instead, so the sound never moves the frames.
    const blockFrames = 4096;
    class SilentBuffer {
        constructor(channels, length, sampleRate) {
            this.numberOfChannels = channels;
            this.length = length;
            this.sampleRate = sampleRate;
            this.duration = length / sampleRate;
            this.channels = Array.from({ length: channels }, () => new Float32Array(length));
        }
        getChannelData(channel) { return this.channels[channel]; }
        copyToChannel(source, channel, offset = 0) { this.channels[channel].set(source, offset); }
        copyFromChannel(target, channel, offset = 0) { target.set(this.channels[channel].subarray(offset)); }
    }

    class SilentSource extends EventTarget {
        constructor(context) {
            super();
            this.context = context;
            this.buffer = null;
            this.onended = null;
        }
        connect(target) { return target; }
        disconnect() {}
        start(when = 0) {
            const duration = this.buffer ? this.buffer.duration : 0;
            const begin = Math.max(when, this.context.currentTime);
            this.context.scheduled.push({ source: this, due: begin + duration });
        }
        stop() { this.context.scheduled = this.context.scheduled.filter(entry => entry.source !== this); }
    }

    const contexts = [];
    class SteppedAudioContext extends EventTarget {
        constructor() {
            super();
            this.sampleRate = blockFrames;
            this.state = "running";
            this.onstatechange = null;
            this.destination = { channelCount: 2, maxChannelCount: 2 };
            this.baseLatency = 0;
            this.outputLatency = 0;
            this.createdAt = clock.now;
            this.scheduled = [];
            contexts.push(this);
        }
        get currentTime() { return (clock.now - this.createdAt) / 1000; }
        createBuffer(channels, length, sampleRate) { return new SilentBuffer(channels, length, sampleRate); }
        createBufferSource() { return new SilentSource(this); }
        setState(state) {
            if (this.state === state || this.state === "closed")
                return Promise.resolve();
            this.state = state;
            if (this.onstatechange)
                this.onstatechange(new Event("statechange"));
            this.dispatchEvent(new Event("statechange"));
            return Promise.resolve();
        }
        resume() { return this.setState("running"); }
        suspend() { return this.setState("suspended"); }
        close() { return this.setState("closed"); }
        deliver() {
            if (this.state !== "running")
                return;
            for (;;) {
                const now = this.currentTime;
                this.scheduled.sort((a, b) => a.due - b.due);
                if (!this.scheduled.length || this.scheduled[0].due > now)
                    return;
                const { source } = this.scheduled.shift();
                if (source.onended)
                    source.onended(new Event("ended"));
                source.dispatchEvent(new Event("ended"));
            }
        }
    }
    window.AudioContext = SteppedAudioContext;
    window.webkitAudioContext = SteppedAudioContext;

    // Requests the engine makes for the movie's files; a step waits until they have arrived.
    let pendingRequests = 0;
    document.addEventListener("DOMContentLoaded", () => {
        const pageFetch = window.fetch;
        window.fetch = (...args) => {
            ++pendingRequests;
            const reply = pageFetch(...args);
            reply.then(() => --pendingRequests, () => --pendingRequests);
            return reply;
        };
    });

    const yieldToPage = () => new Promise(resolve => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(null);
    });

    async function settle() {
        for (let quiet = 0; quiet < 3;) {
            await yieldToPage();
            quiet = pendingRequests ? 0 : quiet + 1;
        }
    }

    // How many steps the movie may take to appear once its file has arrived, and how many steps
    // may pass without a frame once it has: only a movie that replaced the stepping movie (a load
    // into level 0) or emptied level 1 gets there.
    const startSteps = 100;
    const lostSteps = 50;

    const session = {
        player: null,
        phase: "idle",
        error: "",
        metadata: null,
        marker: "",
        markersThisStep: [],
        shown: 0,
        steps: 0,
        frameMs: 0,
        traces: [],
        captures: [],
    };

    function shadow(selector) {
        return session.player && session.player.shadowRoot ? session.player.shadowRoot.querySelector(selector) : null;
    }

    function fail(message) {
        if (session.phase !== "failed") {
            session.phase = "failed";
            session.error = message;
        }
    }

    function panicText() {
        const details = shadow("#panic-details-content textarea");
        const title = shadow("#panic-title");
        const body = shadow("#panic-body");
        const text = (details && details.value) || [title && title.textContent, body && body.textContent].join(" ");
        const message = /Error message: *(.*)/.exec(text);
        return (message ? message[1] : text).trim().split("\n")[0];
    }

    function newPlayer() {
        if (session.player)
            session.player.remove();
        // Nothing of the previous player may run in the next one's steps.
        frameRequests.clear();
        contexts.length = 0;
        const player = session.player = window.RufflePlayer.newest().createPlayer();
        document.body.appendChild(player);
        new MutationObserver(() => {
            const button = shadow("#play-button");
            if (button)
                button.style.display = "none";
            if (shadow("#panic"))
                fail(panicText() || "the engine gave up on the movie");
        }).observe(player.shadowRoot, { childList: true, subtree: true });
        return player;
    }

    async function probe(options) {
        session.phase = "probing";
        const player = newPlayer();
        const metadata = new Promise(resolve => player.addEventListener("loadedmetadata", resolve, { once: true }));
        try {
            await player.ruffle().load({ ...options, autoplay: "off" });
        } catch (error) {
            fail(String(error && error.message || error).split("\n")[0]);
            return;
        }
        while (session.phase === "probing" && !player.ruffle().metadata) {
            await Promise.race([metadata, new Promise(resolve => setTimeout(resolve, 20))]);
        }
        if (session.phase !== "probing")
            return;
        session.metadata = player.ruffle().metadata;
        player.remove();
        session.player = null;
        session.phase = "probed";
    }

    function onTrace(message) {
        const text = String(message);
        if (text.startsWith(session.marker))
            session.markersThisStep.push(text.slice(session.marker.length));
        else
            session.traces.push(text);
    }

    function step() {
        const callbacks = [...frameRequests.values()];
        frameRequests.clear();
        if (!callbacks.length) {
            fail("the engine stopped playing the movie");
            return;
        }
        ++session.steps;
        // A hair past the frame's time, so that rounding never leaves a step just short of a frame.
        clock.now = session.steps * session.frameMs + 0.001;
        for (const context of contexts)
            context.deliver();
        session.markersThisStep = [];
        clock.stepStartedAt = realNow();
        try {
            for (const callback of callbacks)
                callback(clock.now);
        } catch (error) {
            fail(String(error && error.message || error).split("\n")[0]);
        } finally {
            clock.stepStartedAt = null;
        }
    }

    function framesShownThisStep() {
        return session.markersThisStep.filter(value => /^[0-9]+$/.test(value) && Number(value) > 0).length;
    }

    // With a stepping movie, the frames shown are counted from its markers; a movie played as
    // it is shows one frame in each step that begins with the movie in the engine.
    async function play(options, wrapperBase64, marker, frames) {
        Object.assign(session, { phase: "playing", shown: 0, steps: 0, traces: [], captures: [] });
        clock.now = 0;
        session.marker = marker;
        session.frameMs = 1000 / session.metadata.frameRate;
        const player = newPlayer();
        const load = wrapperBase64
            ? { data: Uint8Array.from(atob(wrapperBase64), c => c.charCodeAt(0)), swfFileName: "frames.swf" }
            : {};
        try {
            await player.ruffle().load({ ...options, ...load, autoplay: "on" });
        } catch (error) {
            fail(String(error && error.message || error).split("\n")[0]);
            return;
        }
        player.ruffle().traceObserver = onTrace;
        let waited = 0;
        let sinceFrame = 0;
        for (const frame of frames) {
            while (session.phase === "playing" && session.shown < frame) {
                await settle();
                const movieArrived = !!player.ruffle().metadata;
                step();
                const shownNow = wrapperBase64 ? framesShownThisStep() : Number(movieArrived);
                if (shownNow > 1)
                    fail("the engine ran two frames in one step");
                session.shown += shownNow;
                sinceFrame = shownNow ? 0 : sinceFrame + 1;
                if (!session.shown && ++waited > startSteps && !pendingRequests)
                    fail("the movie did not start");
                else if (session.shown && sinceFrame > lostSteps)
                    session.phase = "lost";
            }
            if (session.phase !== "playing")
                return;
            const canvas = shadow("canvas");
            if (!canvas) {
                fail("the engine shows no picture");
                return;
            }
            session.captures.push({ frame, png: canvas.toDataURL("image/png") });
        }
        session.phase = "done";
    }

    window.zafrelFrames = {
        probe(options) { probe(options); },
        play(options, wrapperBase64, marker, frames) { play(options, wrapperBase64, marker, frames); },
        // What happened since the last call: the state, and the traces and pictures it produced.
        take() {
            const report = {
                phase: session.phase,
                error: session.error,
                metadata: session.metadata,
                shown: session.shown,
                steps: session.steps,
                // As JSON text: the page's answer reaches the program with line breaks in its
                // strings escaped, which would make a "\n" of the movie's own indistinguishable.
                traces: JSON.stringify(session.traces),
                captures: session.captures,
            };
            session.traces = [];
            session.captures = [];
            return report;
        },
    };
})();
